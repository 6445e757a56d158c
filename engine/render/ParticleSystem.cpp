/*
 * Emits, moves, ages and retires particles, and computes their drawn position, size and colour.
 * Each update passes the frame time to simulate, which first advances the live particles and then
 * walks the emission cycle, firing bursts and rate-based particles through the same Emit path. Two
 * flags steer it: emitting_ says whether the cycle still produces particles, while playing_ stays
 * set until the last of them has died. Ageing depends on neither flag, so particles outlive a
 * Stop. Drawing and bounds only read the particle list.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace playset {

void ParticleBurst::describe(Fields<ParticleBurst, ParticleBurst>& f) {
    f.field("time", &ParticleBurst::time);
    f.field("count", &ParticleBurst::count);
}

void ParticleSystem::Play() {
    // Still true while the last particles of a finished cycle are alive, so Play does nothing
    // until they are gone or Stop is called.
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    // The clock starts below zero, and the cycle proper begins when it reaches 0.
    cycleTime_ = -startDelay;
    emitCarry_ = 0.0f;
}

void ParticleSystem::Stop() {
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    // Works whether or not the system is playing; zero or negative counts add nothing, and
    // particles beyond maxParticles are dropped.
    for (int i = 0; i < count; ++i) emitOne();
}

Vec3 ParticleSystem::toWorld(const Vec3& p) const {
    return simulationSpace == SimulationSpace::World ? p : node()->transformPoint(p);
}

void ParticleSystem::emitOne() {
    // Checked before any random draw, so a full system leaves the engine's generator untouched.
    // The order of the draws below matters too: changing it changes the particles a given seed
    // produces.
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Random& rnd = engine().random();
    Particle p;
    p.lifetime = rnd.Range(startLifetimeMin, startLifetimeMax);
    const float speed = rnd.Range(startSpeedMin, startSpeedMax);
    p.size = rnd.Range(startSizeMin, startSizeMax);
    p.rotation = rnd.Range(startRotationMin, startRotationMax);
    const float half = spreadAngle * 0.5f;
    // 90 degrees points along +y. A spread of 25 gives angles from 77.5 to 102.5.
    const float angle = glm::radians(90.0f + rnd.Range(-half, half));  // around the up axis
    Vec3 dir(std::cos(angle), std::sin(angle), 0.0f);
    Vec3 offset(0.0f);
    if (shapeRadius > 0.0f) {
        const float a = rnd.Range(0.0f, 6.2831853f);
        // The square root spreads points evenly over the disc's area instead of crowding the
        // centre: a draw of 0.25 gives half the radius, and that inner circle holds a quarter of
        // the area.
        const float r = shapeRadius * std::sqrt(rnd.value());
        offset = Vec3(std::cos(a) * r, std::sin(a) * r, 0.0f);
    }
    // World particles take the node's placement once, at birth, and then ignore its movement.
    // Local ones stay relative to the node and follow it, because the transform is applied when
    // they are drawn. The direction is only rotated, so the node's scale does not change a world
    // particle's speed.
    if (simulationSpace == SimulationSpace::World) {
        p.position = node()->transformPoint(offset);
        dir = node()->rotation() * dir;
    } else {
        p.position = offset;
    }
    p.velocity = dir * speed;
    // Stored per particle, so a later change or tween of startColor affects new particles only.
    p.startColor = startColor;
    if (p.lifetime <= 0.0f) return;
    particles_.push_back(p);
}

// The half-open range keeps neighbouring steps from firing a burst twice: with steps 0 to 0.5 and
// 0.5 to 1, a burst at 0.5 fires only in the second.
void ParticleSystem::fireBursts(float from, float to) {
    // Bursts whose time falls in [from, to) of the current cycle.
    for (auto& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0.0f) dt = 0.0f;
    // Age and move what is alive.
    Vec3 g(engine().project().gravity * gravityModifier, 0.0f);
    // Gravity is given in world directions; undoing the node's rotation here lets the drawing
    // transform turn it back, so particles still fall downwards under a rotated node.
    if (simulationSpace == SimulationSpace::Local) g = glm::inverse(node()->rotation()) * g;
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity changes before position: from rest, with gravity -10 and dt 0.1, the velocity
        // becomes -1 and the particle moves by -0.1 in this same step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
    }
    // Removal comes before emission so that the dead free their places under maxParticles.
    // Particles emitted below start ageing in the next call.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (emitting_ && duration > 0.0f) {
        float remaining = dt;
        // Bounded: a frame far longer than the cycle still ends.
        for (int guard = 0; remaining > 0.0f && emitting_ && guard < 1000; ++guard) {
            const float from = cycleTime_;
            // Steps are cut at the end of the cycle. With duration 5, the clock at 4.9 and 0.3 to
            // spend, a looping system runs 0.1 here and the other 0.2 in the next cycle.
            const float step = std::min(remaining, duration - from);
            const float to = from + step;
            remaining -= step;
            fireBursts(from, to);
            // The rate counts only inside the cycle, not during the start delay.
            const float active = std::max(0.0f, to - std::max(from, 0.0f));
            // Whole particles are emitted and the fraction is kept, so the rate holds at any frame
            // length: 10 per second over 0.25 s gives 2.5, of which 2 are emitted and 0.5 waits.
            emitCarry_ += rateOverTime * active;
            const int n = static_cast<int>(std::floor(emitCarry_));
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
            cycleTime_ = to;
            if (cycleTime_ >= duration) {
                // Restarts at 0 rather than at -startDelay: the delay applies once per Play, not
                // per cycle.
                if (looping) cycleTime_ = 0.0f;
                else emitting_ = false;
            }
        }
    } else if (emitting_) {
        emitting_ = false;  // a cycle of no length emits nothing
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::update() { simulate(engine().time().deltaTime()); }

void ParticleSystem::onEnable() {
    Renderer::onEnable();
    if (playOnAwake) {
        // Play returns early when already playing, so Stop comes first to guarantee a fresh cycle.
        Stop();
        Play();
    }
}

void ParticleSystem::onDisable() {
    Renderer::onDisable();
    Stop();
    // Without this, particles from before the disabling would reappear on the next enable.
    Clear();
}

std::vector<ParticleSystem::Drawn> ParticleSystem::drawnParticles() const {
    std::vector<Drawn> out;
    drawnParticles(out);
    return out;
}

void ParticleSystem::drawnParticles(std::vector<Drawn>& out) const {
    out.clear();
    out.reserve(particles_.size());
    // The node's matrix once for all particles (toWorld would walk the parents per particle).
    const bool local = simulationSpace != SimulationSpace::World && !particles_.empty();
    const Mat4 m = local ? node()->localToWorld() : Mat4(1.0f);
    for (auto& p : particles_) {
        const float t = p.lifetime > 0.0f ? glm::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        // A size of 0.2 with endSizeMultiplier 0.5 is drawn at 0.15 halfway through the particle's
        // life. The node's scale does not enter into it.
        const float size = p.size * glm::mix(1.0f, endSizeMultiplier, t);
        const Vec3 at = local ? Vec3(m * Vec4(p.position, 1.0f)) : p.position;
        out.push_back({at, size, p.rotation, p.startColor * colorOverLifetime.evaluate(t)});
    }
}

Bounds ParticleSystem::bounds() const {
    if (particles_.empty()) return Bounds{node()->position(), Vec3(0.0f)};
    // Starts inside out so that the first particle sets both corners.
    Vec3 lo(1e30f), hi(-1e30f);
    for (auto& d : drawnParticles()) {
        lo = glm::min(lo, d.position - Vec3(d.size * 0.5f));
        hi = glm::max(hi, d.position + Vec3(d.size * 0.5f));
    }
    return Bounds{(lo + hi) * 0.5f, hi - lo};
}

// Only settings are listed; live particles, the cycle clock and the playing flags are left out.
void ParticleSystem::describe(Fields<ParticleSystem>& f) {
    f.base<Renderer>();
    f.field("duration", &ParticleSystem::duration);
    f.field("looping", &ParticleSystem::looping);
    f.field("playOnAwake", &ParticleSystem::playOnAwake);
    f.field("startDelay", &ParticleSystem::startDelay);
    f.field("startLifetimeMin", &ParticleSystem::startLifetimeMin);
    f.field("startLifetimeMax", &ParticleSystem::startLifetimeMax);
    f.field("startSpeedMin", &ParticleSystem::startSpeedMin);
    f.field("startSpeedMax", &ParticleSystem::startSpeedMax);
    f.field("startSizeMin", &ParticleSystem::startSizeMin);
    f.field("startSizeMax", &ParticleSystem::startSizeMax);
    f.field("startRotationMin", &ParticleSystem::startRotationMin);
    f.field("startRotationMax", &ParticleSystem::startRotationMax);
    f.field("startColor", &ParticleSystem::startColor);
    f.field("gravityModifier", &ParticleSystem::gravityModifier);
    f.field("simulationSpace", &ParticleSystem::simulationSpace);
    f.field("maxParticles", &ParticleSystem::maxParticles);
    f.field("rateOverTime", &ParticleSystem::rateOverTime);
    f.field("bursts", &ParticleSystem::bursts);
    f.field("spreadAngle", &ParticleSystem::spreadAngle);
    f.field("shapeRadius", &ParticleSystem::shapeRadius);
    f.field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    f.field("endSizeMultiplier", &ParticleSystem::endSizeMultiplier);
    f.field("sprite", &ParticleSystem::sprite);
    f.method("Play", &ParticleSystem::Play);
    f.method("Stop", &ParticleSystem::Stop);
}

PLAYSET_COMPONENT(ParticleSystem)

}  // namespace playset
