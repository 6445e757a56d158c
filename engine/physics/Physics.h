#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Colliders.h"

namespace playset {

class Engine;
class Input;

// 2D physics on Box2D: queries, contacts, rigid bodies and pointer presses on colliders.
// Layer masks are bit masks over node layers (bit n = layer n); -1 means every layer.
class Physics {
public:
    explicit Physics(Engine& engine);
    ~Physics();

    // Frame step 2: fixed 0.02 s steps from an accumulator, then contact callbacks.
    void update(float delta);
    // Frame step 3: press / drag / release callbacks for the pointer.
    void updatePointer(const Input& input);

    // Every enabled collider on an active node whose shape overlaps the circle, triggers
    // included. Order: see the implementation's comment; deterministic for a given scene.
    std::vector<Collider2D*> overlapCircleAll(const Vec2& center, float radius, int layerMask = -1);
    Collider2D* overlapCircle(const Vec2& center, float radius, int layerMask = -1);
    Collider2D* overlapPoint(const Vec2& point, int layerMask = -1);
    // Every collider the ray crosses, nearest first; no length limit by default.
    std::vector<RaycastHit2D> raycastAll(const Vec2& origin, const Vec2& direction,
                                         float distance = std::numeric_limits<float>::infinity(),
                                         int layerMask = -1);
    // Brings the physics world up to date with node transforms (queries do it themselves).
    void syncTransforms();

    // Engine-internal registration, called by colliders and bodies as they are enabled.
    void addCollider(Collider2D* c);
    void removeCollider(Collider2D* c);
    void addBody(Rigidbody2D* b);
    void removeBody(Rigidbody2D* b);
    void applyForce(Rigidbody2D* b, const Vec2& force);

    struct World;

private:
    Engine& engine_;
    std::unique_ptr<World> world_;
};

}  // namespace playset
