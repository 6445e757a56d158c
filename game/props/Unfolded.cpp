#include "game/props/Unfolded.h"

#include "engine/Engine.h"
#include "engine/ui/MethodCall.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

namespace {
// Reached through the registered member, so the shelf needs nothing of the clothing's own code.
constexpr const char* kUnfold = "ClothAttacherObjects.open";
}  // namespace

void Unfolded::onEnable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.subscribe(this, &Unfolded::StartEffect);
}

void Unfolded::onDisable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.unsubscribe(this, &Unfolded::StartEffect);
}

void Unfolded::StartEffect(Node* parent1) {
    Node* item = parent1 ? parent1->child(0) : nullptr;
    // Anything else put on the shelf (a towel, a toy) just lies there.
    if (!item || !codec::methodExistsOn(*item, kUnfold)) return;
    callMethod(*item, kUnfold, MethodArg{}, "Unfolded");
}

PLAYSET_COMPONENT(Unfolded)

}  // namespace playset
