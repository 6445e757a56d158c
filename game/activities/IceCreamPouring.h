#pragma once
#include "engine/content/Assets.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace playset {

class Node;

// The sauce button of the filling place: tops the cone standing there with its own cream picture
// and plays the cone's filling animation, after which the cone can be carried off. A cone that
// arrives at the filling place is shown empty until the button is pressed.
class IceCreamPouring : public Behaviour {
public:
    Ref<Node> FillingCream;
    SpriteRef Cream;
    Ref<Node> IceCreamPArticles;
    Ref<Node> SecondObjects;
    bool stop = false;

    void update() override;
    void onPointerDown() override;
    // Half a second after a pour: the animation is done and the cone is free.
    void FillingComplete();

    static void describe(Fields<IceCreamPouring>& f);

private:
    Ref<Node> poured_;  // the cone of the last pour, finished even if it was moved meanwhile
};

}  // namespace playset
