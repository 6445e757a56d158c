#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

class Interactable;

// A dispenser: each tap hands out the next object of a pool the scene placed in advance, at a
// point where it settles, or straight into the finger. Only this class's counter is saved.
class ObjectGenerator : public Behaviour {
public:
    std::vector<Ref<Node>> arrayOfObjectsHolding;
    bool isObjectToHideAutoAtStart = false;
    int currentIndexToActive = 0;
    Ref<Node> instantiationPoint;
    bool isGenerateInfinite = true;
    bool isObjectPickWhenClick = false;
    AudioClipRef tappingSound;

    void OnMouseDown();
    void OnMouseUp();

    void onPointerDown() override { OnMouseDown(); }
    void onPointerUp() override { OnMouseUp(); }
    void start() override;
    static void describe(Fields<ObjectGenerator>& f);

protected:
    // Steps 1-5 of a tap: the object to hand out now, or none (busy finger, second stock, empty).
    Node* takeNext();
    // The handed-out object goes into the finger and the item mover picks it up.
    void putIntoFinger(Node* object);
    static void settle(Node* object);
};

// The dispenser with a machine: without the pick, the object slides out of the machine while
// its animator, its particles and the "Fridge" sound run. Its counter is not saved.
class ObjectGenerator2 : public ObjectGenerator {
public:
    Ref<Node> Mac;

    void OnMouseDown();
    void onPointerDown() override { OnMouseDown(); }
    static void describe(Fields<ObjectGenerator2>& f);

private:
    void slide(Node* object);
};

}  // namespace playset
