#pragma once
#include <vector>

#include "engine/content/Assets.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The flavours a cone's cream picture can show, one sprite per flavour; the ice-cream buttons
// pick from it by their own number.
class CreamSelection : public Behaviour {
public:
    std::vector<SpriteRef> CreamsList;

    static void describe(Fields<CreamSelection>& f);
};

}  // namespace playset
