#pragma once
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

class Interactable;

// The shared half of every machine that sits on a placing area: it listens to the area on its
// own node while enabled and hands each arrival's snap point to the machine's StartMachine().
template <class Machine>
class PlacedObjectMachine : public Behaviour {
public:
    void onEnable() override {
        if (auto* area = getComponent<PlacingObjectData>())
            area->OnObjectPlaced.subscribe(static_cast<Machine*>(this), &Machine::StartMachine);
    }
    void onDisable() override {
        if (auto* area = getComponent<PlacingObjectData>())
            area->OnObjectPlaced.unsubscribe(static_cast<Machine*>(this), &Machine::StartMachine);
    }

protected:
    // What came to rest on the point: its first child, or none when the point is empty.
    static Node* placedOn(Node* point) { return point ? point->child(0) : nullptr; }
};

// Drag permission of a placed object; objects that are not draggable are left alone.
void setAllowToDrag(Node* object, bool allowed);

}  // namespace playset
