#pragma once
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace playset {

class Node;

// Keeps a screen label (a UI node anchored at the canvas's lower left) over a point of the world,
// so a machine's display reads right while the camera pans or sinks for the character bar.
class WorldAnchoredLabel : public Behaviour {
public:
    Ref<Node> target;

    void start() override { follow(); }
    void update() override { follow(); }
    static void describe(Fields<WorldAnchoredLabel>& f);

private:
    void follow();
};

}  // namespace playset
