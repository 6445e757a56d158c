#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace playset {

class Node;

// The milk can of the milk can machine: every jar dropped into the machine's hopper raises the
// milk one step, as long as the switch the jar belongs to is on.
class BumbleBee : public Behaviour {
public:
    Vec3 Pos{0.0f};
    Ref<Node> referalObject;
    Ref<Node> OthereferalObject;
    Ref<Node> MilkCan;

    void ContainGras();
    void noGrassEaten() {}
    Routine CallingMilkScale();

    static void describe(Fields<BumbleBee>& f);
};

}  // namespace playset
