#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "game/props/PlacedObjectMachine.h"

namespace playset {

// The paint machine: a pot placed in it tilts and pours for three seconds while a painted
// product rolls out beside the machine, then goes back where it came from. The lever on `Tuka`
// chooses which of the two products comes out.
class Paint1 : public PlacedObjectMachine<Paint1> {
public:
    Ref<Node> Tuka;
    Ref<AudioSource> TukaSound;
    std::vector<Ref<Node>> arrayOfPlantsTemplates;
    Ref<Node> point1;

    void StartMachine(Node* parentPoint);
    // Height re-basing of a node: its renderers go to "Default" at the depth of its height.
    void ChangeMySortingOrder(Node* node);

    static void describe(Fields<Paint1>& f);

private:
    void pour(const Ref<Node>& object);
    void makeProduct();
};

}  // namespace playset
