#pragma once
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace playset {

class Node;

// Watches the cone holder: while a cone stands in it, the ice-cream buttons sparkle to say
// "press me".
class CheckingGotChildOrNot : public Behaviour {
public:
    bool chek = false;
    Ref<Node> IceCreamBtn;

    void start() override;
    void update() override;

    static void describe(Fields<CheckingGotChildOrNot>& f);
};

}  // namespace playset
