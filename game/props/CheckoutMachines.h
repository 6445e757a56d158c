#pragma once
#include "engine/anim/Animator.h"
#include "engine/ui/UIElements.h"
#include "game/props/PlacedObjectMachine.h"

namespace playset {

// The checkout gate: a child stepping in lights the scanner lamp, its animation from the start.
class CharacterScaning : public PlacedObjectMachine<CharacterScaning> {
public:
    Ref<Animator> lightObject;

    void StartMachine(Node* parentPoint);
    static void describe(Fields<CharacterScaning>& f);
};

// The scale: whatever is put on it weighs something from 1 to 19.
class WeightingObject : public PlacedObjectMachine<WeightingObject> {
public:
    Ref<Text> ChangeText;

    void StartMachine(Node* parentPoint);
    static void describe(Fields<WeightingObject>& f);
};

}  // namespace playset
