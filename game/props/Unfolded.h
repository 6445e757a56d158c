#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// On a wardrobe shelf or a clothes line: every piece of clothing that arrives on one of the
// area's points is unfolded (its clothing attacher's open()).
class Unfolded : public Behaviour {
public:
    // parent1: the point the item arrived on; the item is its first child.
    void StartEffect(Node* parent1);

    void onEnable() override;
    void onDisable() override;
    static void describe(Fields<Unfolded>&) {}
};

}  // namespace playset
