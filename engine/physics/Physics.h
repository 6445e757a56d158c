#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Ref.h"

namespace playset {

class Engine;
class Input;

// 2D physics on Box2D: queries, contacts, rigid bodies and pointer presses on colliders.
// Layer masks are bit masks over node layers (bit n = layer n); -1 means every layer.
//
// The world holds every enabled collider on an active node. Shapes follow their nodes: each
// query first brings the shapes of moved nodes up to date, so a node moved by code, a tween or
// a drag is found at its new place by the very next query. Assigned collider fields (size,
// offset, radius, isTrigger) are taken at the next physics update, at the next query after any
// node moved, or at once by syncTransforms(). Only what moved is looked at: the subtrees of the
// nodes on the world's moved-node lists, and the colliders whose fields were assigned (they are
// ShapeFields, which tell the world).
//
// Queries see triggers too, and test the exact shape, not its box.
// Overlap order: colliders come in ascending creation order of the collider component — the
// order of the scene file for authored colliders, then template copies and colliders added at
// run time in the order they were made. Switching a collider off and on keeps its place.
// Ray hits come nearest first; hits at the same distance in the overlap order. A shape the ray
// starts in is hit at distance 0.
//
// Contacts, for pairs in which at least one collider moves with a Dynamic body (a Kinematic body
// meets Dynamic ones only): a trigger pair (either collider a trigger) gets onTriggerEnter in the
// physics step in which they begin to overlap, onTriggerStay in every later step while they
// still overlap, and onTriggerExit in the step in which they part; a solid pair gets
// onCollisionEnter in the step in which they touch. Each is delivered after the step to every
// enabled component on the two colliders' nodes, naming the other collider, never from inside
// Box2D, so callbacks may move, disable or destroy anything. When a collider leaves the world
// while it touches others (disabled, node deactivated or destroyed, moved onto another body or
// off a removed one), the pair ends at once: the colliders still in the world get onTriggerExit
// right away — or, when a callback caused it, as soon as that callback's event has reached both
// sides, so each side hears a pair begin before it ends.
//
// Pointer presses (frame step 3): when mouse button 0 goes down away from the UI, the
// front-most collider under the pointer is pressed: onPointerDown goes to every enabled
// component on its node; onPointerDrag in every later frame while the button is held; and
// onPointerUp on release — to that same collider's node, wherever the pointer is then, also
// when the press switched the collider off; a destroyed collider gets nothing more.
// Front-most: the collider whose node's first enabled renderer draws on top (sorting layer,
// then sorting order, then the later-made renderer); colliders on nodes without one lie behind
// every drawn one; remaining ties go to the later-made collider.
class Physics {
public:
    explicit Physics(Engine& engine);
    ~Physics();

    // Frame step 2: fixed 0.02 s steps from an accumulator, then contact callbacks.
    void update(float delta);
    // Frame step 3: press / drag / release callbacks for the pointer.
    void updatePointer(const Input& input);

    static constexpr float kStep = 0.02f;
    // At most this many steps per frame; a longer frame lets the world fall behind.
    static constexpr int kMaxStepsPerFrame = 8;

    // Every enabled collider on an active node whose shape overlaps the circle, triggers
    // included, in the overlap order above.
    std::vector<Collider2D*> overlapCircleAll(const Vec2& center, float radius, int layerMask = -1);
    Collider2D* overlapCircle(const Vec2& center, float radius, int layerMask = -1);
    Collider2D* overlapPoint(const Vec2& point, int layerMask = -1);
    // Every collider the ray crosses, nearest first; no length limit by default.
    std::vector<RaycastHit2D> raycastAll(const Vec2& origin, const Vec2& direction,
                                         float distance = std::numeric_limits<float>::infinity(),
                                         int layerMask = -1);
    // Brings the physics world up to date with node transforms and collider fields.
    void syncTransforms();

    // The front-most collider under a world point, as a press would pick it.
    Collider2D* pressTarget(const Vec2& world);
    // The collider holding the current press, if any.
    Collider2D* pressed() const { return pressed_.get(); }
    // Physics steps taken so far.
    long long stepCount() const;

    // Engine-internal registration, called by colliders and bodies as they are enabled.
    void addCollider(Collider2D* c);
    void removeCollider(Collider2D* c);
    void shapeFieldsAssigned(Collider2D* c);
    void addBody(Rigidbody2D* b);
    void removeBody(Rigidbody2D* b);
    void applyForce(Rigidbody2D* b, const Vec2& force);

    struct World;

private:
    Engine& engine_;
    std::unique_ptr<World> world_;
    Ref<Collider2D> pressed_;
};

}  // namespace playset
