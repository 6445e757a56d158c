#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A marker for placing areas; it has no fields and reacts to nothing.
class PlacingObjectDataEventHandler : public Behaviour {
public:
    bool wantsUpdate() const override { return false; }
    static void describe(Fields<PlacingObjectDataEventHandler>&) {}
};

}  // namespace playset
