#pragma once
// Shared helpers of the factory tests: the fixture scene and a finger that presses stations.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/activities/Collider1.h"
#include "game/interaction/Interactable.h"
#include "support/World.h"

namespace playset::test::factory {

inline std::unique_ptr<World> line() { return std::make_unique<World>(fixture("factory_line.json")); }

// A tap of one frame on the node's position, then one frame for the lift.
inline void press(World& w, const std::string& path) {
    w.touchDownAt(w.node(path)->position());
    w.frames(1);
    w.touchUp();
    w.frames(1);
}

inline float angleZ(World& w, const std::string& path) { return w.node(path)->eulerAngles().z; }

inline bool boxOn(World& w, const std::string& path) {
    auto* b = w.node(path)->getComponent<BoxCollider2D>();
    return b && b->enabled();
}

inline Collider1& station(World& w, const std::string& path) { return *w.node(path)->getComponent<Collider1>(); }

inline bool emitting(World& w, const std::string& path) {
    auto* p = w.node(path)->getComponent<ParticleSystem>();
    return p && p->isPlaying() && p->isEmitting();
}

inline SpriteRenderer& picture(World& w, const std::string& path) { return *w.node(path)->getComponent<SpriteRenderer>(); }

inline bool draggable(World& w, const std::string& path) {
    auto* i = w.node(path)->getComponent<Interactable>();
    return i && i->isAllowToDrag;
}

// How often a clip was started on the recording audio device.
inline int plays(World& w, const std::string& clip) {
    int n = 0;
    for (auto& p : w.audio().played)
        if (p.clip == clip) ++n;
    return n;
}

inline float cameraX(World& w) { return w.engine().mainCamera()->node()->position().x; }

// Pans the hall the way a child does, pulling the empty ceiling sideways, until the camera is
// over x (as far as the hall goes).
inline void panTo(World& w, float x) {
    const float target = std::clamp(x, -8.4f, 8.4f);
    for (int i = 0; i < 4 && std::abs(cameraX(w) - target) > 0.05f; ++i) {
        const float px = std::clamp((target - cameraX(w)) * 80.0f, -1000.0f, 1000.0f);
        const Vec2 from(600.0f + px * 0.5f, 770.0f), to(600.0f - px * 0.5f, 770.0f);
        w.touchDown(from);
        w.frames(1);
        for (int f = 1; f <= 10; ++f) {
            w.touchMove(from + (to - from) * (static_cast<float>(f) / 10.0f));
            w.frames(1);
        }
        w.touchUp();
        w.frames(4);
    }
    EXPECT_NEAR(cameraX(w), target, 0.05f);
}

// Difference of two angles in degrees, in (-180, 180].
inline float angleGap(float a, float b) { return deltaAngle(a, b); }

}  // namespace playset::test::factory
