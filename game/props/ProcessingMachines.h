#pragma once
#include "engine/scene/Behaviour.h"

namespace playset {

class Node;

// A machine on a placing area that reacts when an object comes to rest on one of its points.
// The milk can machine's hopper: it hands every arrival to the milk can on the machine's root.
class ScaningMAchine2 : public Behaviour {
public:
    void onEnable() override;
    void onDisable() override;
    void StartMachine(Node* parentPoint);

    static void describe(Fields<ScaningMAchine2>&) {}
};

}  // namespace playset
