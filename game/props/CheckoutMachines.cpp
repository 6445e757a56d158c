/*
 * Runs two checkout props through StartMachine, one restarting a lamp animation and the other
 * showing a random weight; with its reference unset, either one only logs.
 */
#include "game/props/CheckoutMachines.h"

#include <string>

#include "engine/Engine.h"

namespace playset {

void CharacterScaning::StartMachine(Node* /*parentPoint*/) {
    engine().log().info("Cheks");
    if (!lightObject) return;
    lightObject->Rebind();
    lightObject->setEnabled(true);
}

void CharacterScaning::describe(Fields<CharacterScaning>& f) { f.field("lightObject", &CharacterScaning::lightObject); }

void WeightingObject::StartMachine(Node* /*parentPoint*/) {
    engine().log().info("Cheks");
    if (!ChangeText) return;
    ChangeText->text = "0";
    // The upper bound is left out of the draw, so 19 is the highest weight shown.
    ChangeText->text = std::to_string(engine().random().Range(1, 20));
}

void WeightingObject::describe(Fields<WeightingObject>& f) { f.field("ChangeText", &WeightingObject::ChangeText); }

PLAYSET_COMPONENT(CharacterScaning)
PLAYSET_COMPONENT(WeightingObject)

}  // namespace playset
