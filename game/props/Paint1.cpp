/*
 * Runs one pour as a chain of tweens. An arrival on the area reaches StartMachine, which locks
 * dragging and lifts the object, and the end of that move starts both the tilt and the product.
 * From there the pot's return and the product's roll run side by side, neither waiting for the
 * other. The callbacks hold Ref handles and test them again, because a node can be gone by the
 * time its step comes.
 */
#include "game/props/Paint1.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/activities/Collider1.h"
#include "game/interaction/Interactable.h"

namespace playset {

void setAllowToDrag(Node* object, bool allowed) {
    if (!object) return;
    if (auto* item = object->getComponent<Interactable>()) item->isAllowToDrag = allowed;
}

namespace {
ParticleSystem* pourEmitterOf(Node* object) {
    Node* spout = object ? object->child(0) : nullptr;
    return spout ? spout->getComponent<ParticleSystem>() : nullptr;
}
}  // namespace

void Paint1::StartMachine(Node* parentPoint) {
    Node* object = placedOn(parentPoint);
    if (!object) return;
    setAllowToDrag(object, false);
    object->setLocalPosition(Vec3(0.0f, 0.031f, 0.0f));
    // Read after the snap to the fixed start, so the lift ends at the same place for every pot:
    // (0, 0.031, 0) goes to (-0.7, 0.531, 0) in the point's space.
    const Vec3 p = object->localPosition();
    Ref<Node> held(object);
    tweens().moveLocal(object, Vec3(p.x - 0.7f, p.y + 0.5f, 0.0f), 0.5f).onComplete([this, held] {
        pour(held);
        makeProduct();
    });
}

void Paint1::pour(const Ref<Node>& object) {
    if (!object) return;
    tweens().rotate(object.get(), Vec3(0.0f, 0.0f, -81.0f), 0.5f).onComplete([this, object] {
        if (!object) return;
        // A pot without a spout emitter still pours, only without the stream.
        if (auto* stream = pourEmitterOf(object.get())) stream->Play();
        if (TukaSound) TukaSound->Play();
        // The delay counts from the end of the tilt. Stream and sound stop when the pot is upright
        // again, 3.0 + 0.1 seconds later, and only then is it sent back.
        tweens().rotate(object.get(), Vec3(0.0f), 0.1f).setDelay(3.0f).onComplete([this, object] {
            if (!object) return;
            if (auto* stream = pourEmitterOf(object.get())) stream->Stop();
            if (TukaSound) TukaSound->Stop();
            if (auto* item = object->getComponent<Interactable>()) item->ResetMe();
        });
    });
}

void Paint1::makeProduct() {
    // The lever chooses entry 1 when on; a machine given a single product always makes that one,
    // and one given none pours without making anything.
    if (arrayOfPlantsTemplates.empty() || !point1) return;
    auto* lever = Tuka ? Tuka->getComponent<Collider1>() : nullptr;
    const std::size_t wanted = (lever && lever->isAllow) ? 1 : 0;
    // With a single entry and the lever on, min(1, 0) gives index 0. The empty test above keeps
    // size() - 1 from wrapping round.
    const Ref<Node>& chosen = arrayOfPlantsTemplates[std::min(wanted, arrayOfPlantsTemplates.size() - 1)];
    if (!chosen) return;
    const Vec3 at = point1->position();
    Node* product = engine().instantiate(chosen.get(), Vec3(at.x + 5.0f, at.y, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!product) return;
    Ref<Node> made(product);
    // For a point1 at x = 2 the product appears at x = 7 and rolls to x = 10; its first child is
    // re-sorted once it has arrived.
    tweens().moveAxis(product, 0, product->position().x + 3.0f, 3.0f).onComplete([this, made] {
        if (made) ChangeMySortingOrder(made->child(0));
    });
}

void Paint1::ChangeMySortingOrder(Node* node) { ChangeNodeSortingOrderByHeight(node); }

void Paint1::describe(Fields<Paint1>& f) {
    f.field("Tuka", &Paint1::Tuka);
    f.field("TukaSound", &Paint1::TukaSound);
    f.field("arrayOfPlantsTemplates", &Paint1::arrayOfPlantsTemplates);
    f.field("point1", &Paint1::point1);
}

PLAYSET_COMPONENT(Paint1)

}  // namespace playset
