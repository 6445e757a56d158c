/*
 * Raises the milk when the item in the hopper leads to a second Collider1 whose isAllow is set.
 * The item's RequiredNode names that second node, and any missing link in the chain ends the call
 * without effect.
 */
#include "game/activities/BumbleBee.h"

#include "engine/Engine.h"
#include "engine/render/Renderer.h"
#include "game/activities/Collider1.h"

namespace playset {

void BumbleBee::ContainGras() {
    engine().log().info("ConveyMEssage");
    Node* place = referalObject ? referalObject->child(0) : nullptr;
    if (!place || place->childCount() == 0) return;
    engine().log().info("MEssage");
    auto* item = place->child(0)->getComponent<Collider1>();
    if (!item) return;
    OthereferalObject = item->RequiredNode;
    auto* sw = OthereferalObject ? OthereferalObject->getComponent<Collider1>() : nullptr;
    if (sw && sw->isAllow) startRoutine(CallingMilkScale());
}

Routine BumbleBee::CallingMilkScale() {
    co_await wait(0.2f);
    auto* milk = MilkCan ? MilkCan->getComponent<SpriteRenderer>() : nullptr;
    // The limit is tested before the step, so the height can end slightly above it: 1.9 grows to
    // 2.0, and the next call adds nothing.
    if (milk && milk->size.y < 1.95f) milk->size.y += 0.1f;
}

void BumbleBee::describe(Fields<BumbleBee>& f) {
    f.field("Pos", &BumbleBee::Pos);
    f.field("referalObject", &BumbleBee::referalObject);
    f.field("OthereferalObject", &BumbleBee::OthereferalObject);
    f.field("MilkCan", &BumbleBee::MilkCan);
    f.method("ContainGras", &BumbleBee::ContainGras);
    f.method("noGrassEaten", &BumbleBee::noGrassEaten);
}

PLAYSET_COMPONENT(BumbleBee)

}  // namespace playset
