#include "game/props/Unfolded.h"

#include "engine/Engine.h"
#include "game/characters/ClothAttacherObjects.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

void Unfolded::onEnable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.subscribe(this, &Unfolded::StartEffect);
}

void Unfolded::onDisable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.unsubscribe(this, &Unfolded::StartEffect);
}

void Unfolded::StartEffect(Node* parent1) {
    Node* item = parent1 ? parent1->child(0) : nullptr;
    // Anything else put on the rail (a towel, a toy) just hangs there.
    if (auto* cloth = item ? item->getComponent<ClothAttacherObjects>() : nullptr) cloth->open();
}

PLAYSET_COMPONENT(Unfolded)

}  // namespace playset
