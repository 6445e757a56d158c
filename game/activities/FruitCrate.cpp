#include "game/activities/FruitCrate.h"

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "game/activities/StationProducts.h"
#include "game/interaction/Interactable.h"

namespace playset {

namespace {
constexpr float kLeanSeconds = 0.22f;
constexpr float kBackSeconds = 0.4f;
constexpr float kSpinSeconds = 0.8f;
constexpr int kFallingOrder = 960;  // in front of the machines it falls past, behind the bee
}  // namespace

void FruitCrate::setOwnBox(bool enabled) {
    if (auto* box = getComponent<BoxCollider2D>()) box->setEnabled(enabled);
}

void FruitCrate::onPointerDown() {
    // Busy until it stands upright again, as a station is: a second tap waits for the first.
    setOwnBox(false);
    if (tipAudio) tipAudio->Play();
    tweens().rotate(node(), Vec3(0.0f, 0.0f, tipAngle), kLeanSeconds).setEase(Ease::OutQuad).onComplete([this] {
        tumbleOut();
        tweens().rotate(node(), Vec3(0.0f), kBackSeconds).setEase(Ease::OutBack).onComplete([this] { setOwnBox(true); });
    });
}

void FruitCrate::tumbleOut() {
    const std::size_t kinds = std::min(arrayOfFruitTemplates.size(), arrayOfKeepers.size());
    if (kinds == 0 || !spout) return;
    const std::size_t kind = static_cast<std::size_t>(next) % kinds;
    next = static_cast<int>((kind + 1) % kinds);
    Node* fruitTemplate = arrayOfFruitTemplates[kind].get();
    if (!fruitTemplate) return;

    const Vec3 from = spout->position();
    const Vec3 rest = landing ? landing->position() : from;
    for (const Ref<StationProducts>& keeper : arrayOfKeepers)
        if (keeper) keeper->MakeRoom(rest, landingReach);

    Node* fruit = engine().instantiate(fruitTemplate, Vec3(from.x, from.y, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Falling, it is no toy yet: nothing picks it, and it passes in front of what it falls by
    // instead of getting stuck on it. The mat that catches it makes it a toy.
    auto* it = fruit->getComponent<Interactable>();
    if (it) {
        it->isAllowToDrag = false;
        it->ChangeMySortingOrderAccordingToPlace(kFallingOrder, "Default");
    }
    if (auto* box = fruit->getComponent<Collider2D>()) box->isTrigger = true;
    auto* body = fruit->addComponent<Rigidbody2D>();
    body->gravityScale = gravityScale;
    body->velocity = popVelocity;
    tweens().rotate(fruit, Vec3(0.0f, 0.0f, 360.0f), kSpinSeconds, RotateMode::FastBeyond360);
    if (StationProducts* keeper = arrayOfKeepers[kind].get()) keeper->TakeProduct(fruit, rest);
}

void FruitCrate::describe(Fields<FruitCrate>& f) {
    f.field("arrayOfFruitTemplates", &FruitCrate::arrayOfFruitTemplates);
    f.field("arrayOfKeepers", &FruitCrate::arrayOfKeepers);
    f.field("spout", &FruitCrate::spout);
    f.field("landing", &FruitCrate::landing);
    f.field("landingReach", &FruitCrate::landingReach);
    f.field("tipAngle", &FruitCrate::tipAngle);
    f.field("gravityScale", &FruitCrate::gravityScale);
    f.field("popVelocity", &FruitCrate::popVelocity);
    f.field("tipAudio", &FruitCrate::tipAudio);
    f.field("next", &FruitCrate::next);
}

PLAYSET_COMPONENT(FruitCrate)

}  // namespace playset
