/*
 * Carries a rider through a timed ride made of chained tweens. While enabled, a ride listens to
 * the placing area on its own node, which reports the point something was placed on. OnSlide takes
 * the rider from that point, locks its dragging for the ride, and endRide unlocks it and returns
 * it to idle. Slide and Slide2 share one path and differ only in the animation for the way down;
 * Slide3 makes a jump instead.
 */
#include "game/activities/Slide.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

namespace {
constexpr float kLegSeconds = 1.5f;
constexpr float kClimb = 2.0f;

// Only something that can be carried rides: a point holding anything else is left alone.
Interactable* riderOn(Node* point) {
    // Only the first child of the point is looked at; an empty point gives no rider.
    Node* r = point ? point->child(0) : nullptr;
    return r ? r->getComponent<Interactable>() : nullptr;
}
}  // namespace

void SlideRide::onEnable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.subscribe(this, &SlideRide::OnSlide);
}

void SlideRide::onDisable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.unsubscribe(this, &SlideRide::OnSlide);
}

void SlideRide::play(Node* rider, const char* state) {
    if (!rider) return;
    if (auto* animator = rider->getComponent<Animator>()) animator->Play(state);
}

void SlideRide::endRide(Node* rider) {
    auto* r = rider ? rider->getComponent<Interactable>() : nullptr;
    if (!r) return;
    r->isAllowToDrag = true;
    play(rider, "idleAnimation");
    r->ChangeMySortingOrderAccordingToWorld();
}

void SlideRide::climbAndComeDown(Node* parent1, const char* downAnimation) {
    Interactable* r = riderOn(parent1);
    if (!r) return;
    engine().log().info("done");
    Node* rider = r->node();
    r->isAllowToDrag = false;
    const Vec3 p = rider->localPosition();
    // The callbacks run seconds later, when the rider may be gone, so they hold a Ref and test it
    // before each step.
    Ref<Node> held(rider);
    // A rider at local height 0.5 climbs to 2.5 and returns to 0.5, each leg taking 1.5 seconds.
    tweens().moveLocal(rider, Vec3(p.x, p.y + kClimb, 0.0f), kLegSeconds).onComplete([this, held, downAnimation] {
        if (!held) return;
        play(held.get(), downAnimation);
        const Vec3 top = held->localPosition();
        tweens().moveLocal(held.get(), Vec3(top.x, top.y - kClimb, 0.0f), kLegSeconds).onComplete([this, held] {
            if (held) endRide(held.get());
        });
    });
}

void Slide::OnSlide(Node* parent1) { climbAndComeDown(parent1, "movedownward"); }

void Slide2::OnSlide(Node* parent1) { climbAndComeDown(parent1, "stairsdownward"); }

void Slide3::OnSlide(Node* parent1) {
    Interactable* r = riderOn(parent1);
    if (!r) return;
    Node* rider = r->node();
    play(rider, "stairsdownward");
    engine().log().info("done");
    r->isAllowToDrag = false;
    // The hop lands where it took off, at local depth 0.
    const Vec3 p = rider->localPosition();
    // The jump takes a world point, so the local spot is converted through the parent. Without a
    // parent, local and world are the same.
    const Vec3 landing = rider->parent() ? rider->parent()->transformPoint(Vec3(p.x, p.y, 0.0f)) : Vec3(p.x, p.y, 0.0f);
    Ref<Node> held(rider);
    tweens().jump(rider, landing, 1.5f, 1, kLegSeconds).onComplete([this, held] {
        if (!held) return;
        const Vec3 q = held->localPosition();
        held->setLocalPosition(Vec3(q.x, q.y, 0.0f));
        endRide(held.get());
    });
}

PLAYSET_COMPONENT(Slide)
PLAYSET_COMPONENT(Slide2)
PLAYSET_COMPONENT(Slide3)

}  // namespace playset
