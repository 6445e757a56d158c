// Particle emitters: the same seed gives the same particles, a cycle that does not loop ends
// (and the emitter stops playing once its last particle has died), bursts and stopping.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/ParticleSystem.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

std::string scene(bool looping, const char* extra = "") {
    // The text of extra lands inside the component object, right after colorOverLifetime, so it
    // has to begin with a comma. At 40 a second a 0.5 s cycle gives about 20 particles, each
    // living 0.2 to 0.3 s.
    return std::string(R"({"name": "particles", "nodes": [
      {"name": "Spray", "position": [1, 2, 0], "rotation": [0, 0, 90], "components": [{"type": "ParticleSystem",
        "duration": 0.5, "looping": )") + (looping ? "true" : "false") + R"(, "rateOverTime": 40,
        "startLifetimeMin": 0.2, "startLifetimeMax": 0.3, "startSpeedMin": 1, "startSpeedMax": 3,
        "spreadAngle": 60, "gravityModifier": 1, "startColor": [1, 1, 1, 1],
        "colorOverLifetime": {"alphaKeys": [{"alpha": 1, "time": 0}, {"alpha": 0, "time": 1}]})" + extra + R"(}]}]})";
}

ParticleSystem& emitter(World& w) { return *w.node("/Spray")->getComponent<ParticleSystem>(); }

// The seed has to be in the config before the world is built. The particles are returned by value
// because the world dies with this call.
std::vector<ParticleSystem::Drawn> runFor(std::uint32_t seed, int frames) {
    EngineConfig cfg;
    cfg.seed = seed;
    World w(scene(true), cfg);
    w.frames(frames);
    return emitter(w).drawnParticles();
}

TEST(ParticleEmission, SameSeedSameParticles) {
    const auto a = runFor(7, 20), b = runFor(7, 20), c = runFor(8, 20);
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    // Compared without tolerance: a replay has to match bit for bit, in the same order.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].color, b[i].color) << i;
    }
    // Sizes are compared first, so the loop below runs only when they are equal and never reads
    // past the end of c.
    bool differs = a.size() != c.size();
    for (std::size_t i = 0; !differs && i < a.size(); ++i) differs = a[i].position != c[i].position;
    EXPECT_TRUE(differs) << "another seed gives another spray";
}

TEST(ParticleEmission, FliesAlongTheTurnedUpAxisAndFades) {
    World w(scene(true));
    w.frames(3);
    const auto drawn = emitter(w).drawnParticles();
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // Both lists are read with no frame in between and share their order, so index i means the
        // same particle in each.
        if (emitter(w).particles()[i].age == 0.0f) continue;  // born this frame, still at the nozzle
        const auto& p = drawn[i];
        // Turned 90 degrees, "up" points to -x; the spread is ±30 degrees around it.
        EXPECT_LT(p.position.x, 1.0f);
        // The tangent of 30 degrees is about 0.577, rounded up to 0.6, and 0.01 leaves room for
        // gravity. A particle 0.5 left of the nozzle may be at most 0.31 above or below it.
        EXPECT_LE(std::abs(p.position.y - 2.0f), (1.0f - p.position.x) * 0.6f + 0.01f);
        EXPECT_LT(p.color.a, 1.0f);
        EXPECT_GT(p.color.a, 0.0f);
    }
}

TEST(ParticleEmission, OneCycleEndsAndThenStopsPlaying) {
    World w(scene(false));
    w.frames(1);
    ParticleSystem& ps = emitter(w);
    EXPECT_TRUE(ps.isPlaying()) << "plays on start";
    w.frames(29);  // 0.5 s: the cycle is over
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying()) << "its last particles are still alive";
    const int left = ps.particleCount();
    EXPECT_GT(left, 0);
    w.frames(2);
    EXPECT_LE(ps.particleCount(), left) << "no new particles after the cycle";
    // Longer than the longest life of 0.3 s, so even a particle born in the last emitting frame is
    // gone.
    w.seconds(0.35f);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    ps.Play();
    // Two frames at 40 a second make 1.33 particles, so at least one is due.
    w.frames(2);
    EXPECT_TRUE(ps.isEmitting());
    EXPECT_GT(ps.particleCount(), 0) << "plays again on request";
}

TEST(ParticleEmission, LoopingKeepsEmittingUntilStopped) {
    World w(scene(true));
    w.seconds(2.0f);
    ParticleSystem& ps = emitter(w);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_GT(ps.particleCount(), 0);
    ps.Stop();
    // Stop ends playing at once, even with particles alive, unlike a cycle that runs out, which
    // counts as playing until the last one dies.
    EXPECT_FALSE(ps.isPlaying());
    w.seconds(0.35f);
    EXPECT_EQ(ps.particleCount(), 0) << "stopped: the live ones finish, none follow";
}

TEST(ParticleEmission, BurstsFireOncePerCycle) {
    // Later keys win: no steady rate, particles that outlive a cycle.
    World w(scene(true, R"(, "rateOverTime": 0, "startLifetimeMin": 1, "startLifetimeMax": 1,
                          "bursts": [{"time": 0, "count": 5}, {"time": 0.25, "count": 3}])"));
    ParticleSystem& ps = emitter(w);
    w.frames(1);
    EXPECT_EQ(ps.particleCount(), 5);
    // Frame 15 ends exactly at 0.25 s and does not fire the burst yet; frame 16 does, giving 5 + 3
    // = 8.
    w.frames(14);  // 0.25 s: not yet
    EXPECT_EQ(ps.particleCount(), 5);
    w.frames(1);
    EXPECT_EQ(ps.particleCount(), 8);
    // 31 frames are about 0.52 s, just past the 0.5 s cycle. The first burst adds 5 to the 8, and
    // with a life of 1 s none has died.
    w.frames(15);  // into the second cycle: its first burst
    EXPECT_EQ(ps.particleCount(), 13);
}

TEST(ParticleEmission, HiddenEmitterClearsAndRestartsWhenShown) {
    World w(scene(false));
    w.frames(10);
    ParticleSystem& ps = emitter(w);
    w.node("/Spray")->setActive(false);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());
    w.node("/Spray")->setActive(true);
    EXPECT_TRUE(ps.isPlaying());
    // The cycle starts over from zero and does not resume at the 10 frames it had run before
    // hiding.
    EXPECT_FLOAT_EQ(ps.time(), 0.0f);
}

}  // namespace
}  // namespace playset
