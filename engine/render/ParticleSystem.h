#pragma once
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"

namespace playset {

enum class SimulationSpace { Local, World };
template <>
struct EnumNames<SimulationSpace> {
    static constexpr std::pair<SimulationSpace, const char*> values[] = {{SimulationSpace::Local, "Local"},
                                                                         {SimulationSpace::World, "World"}};
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 10;
    static void describe(Fields<ParticleBurst, ParticleBurst>& f);
};

// A particle emitter. One cycle lasts `duration`; a looping emitter starts the next cycle at
// once, a non-looping one stops emitting after one cycle and stops playing when its last
// particle has died. Particles start at the node (spread over `shapeRadius`), fly along the
// node's up axis turned by a random angle within ±spreadAngle/2, fall with gravity and fade
// through `colorOverLifetime`. Simulated on engine time with the engine's seeded random
// generator, so a run with the same seed gives the same particles.
class ParticleSystem : public Renderer, public ColorTarget {
public:
    struct Particle {
        Vec3 position{0.0f};  // in the simulation space
        Vec3 velocity{0.0f};
        float age = 0.0f, lifetime = 1.0f;
        float size = 0.1f;    // world units
        float rotation = 0.0f;  // degrees
        Color startColor{1.0f};
    };
    // What the backend draws for one particle.
    struct Drawn {
        Vec3 position;  // world
        float size;     // world units
        float rotation; // degrees
        Color color;
    };

    // --- main ---
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;  // plays each time the emitter becomes active
    float startDelay = 0.0f;
    float startLifetimeMin = 1.0f, startLifetimeMax = 1.0f;
    float startSpeedMin = 5.0f, startSpeedMax = 5.0f;
    float startSizeMin = 0.1f, startSizeMax = 0.1f;
    float startRotationMin = 0.0f, startRotationMax = 0.0f;
    Color startColor{1.0f};
    float gravityModifier = 0.0f;  // times the project's gravity
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    // --- emission ---
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    // --- shape ---
    float spreadAngle = 25.0f;   // degrees, full cone width
    float shapeRadius = 0.0f;    // start points spread over a disc of this radius
    // --- over lifetime ---
    Gradient colorOverLifetime;  // multiplied with the start colour; no keys: constant white
    float endSizeMultiplier = 1.0f;  // size at death relative to the start size
    // --- drawing ---
    SpriteRef sprite;            // none: round dots of the particle colour

    void Play();   // starts a cycle unless already playing (it also resumes a paused one)
    void Stop();   // stops emitting; live particles finish their lives
    void Clear();  // removes live particles
    // Stop + Clear.
    void StopAndClear() { Stop(); Clear(); }
    // Adds `count` particles now.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return cycleTime_; }  // seconds into the current cycle

    const std::vector<Particle>& particles() const { return particles_; }
    std::vector<Drawn> drawnParticles() const;
    // The same into a buffer the caller keeps.
    void drawnParticles(std::vector<Drawn>& out) const;

    Bounds bounds() const override;
    Color tweenColor() const override { return startColor; }
    void setTweenColor(const Color& c) override { startColor = c; }
    bool wantsUpdate() const override { return true; }
    void onEnable() override;
    void onDisable() override;
    void update() override;
    // Advances the simulation by `dt` (update() does this with the frame time).
    void simulate(float dt);
    static void describe(Fields<ParticleSystem>& f);

private:
    void emitOne();
    void fireBursts(float from, float to);
    Vec3 toWorld(const Vec3& p) const;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;   // may be negative during the start delay
    float emitCarry_ = 0.0f;   // fraction of a particle owed by the rate
};

}  // namespace playset
