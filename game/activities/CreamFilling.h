#pragma once
#include "engine/scene/Behaviour.h"

namespace playset {

// Lets a cone's filling animation grow the cream: the animator cannot size a sliced picture, so
// the clip calls SetCreamHeight at its keyframes instead.
class CreamFilling : public Behaviour {
public:
    // Draw height of the cone's cream picture (its first child), in world units.
    void SetCreamHeight(float height);

    static void describe(Fields<CreamFilling>& f);
};

}  // namespace playset
