#pragma once
#include <deque>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Where the farm's run-time copies may be put down, and how many of them the farm keeps. A
// template cannot name the scene's places, so the plot or hatchery that makes a copy (a grown
// vegetable, a chick) gives every draggable object in it these areas. Sowing never ends, so past
// `maxProducts` the oldest one that no finger holds goes.
class FarmProducts : public Behaviour {
public:
    std::vector<Ref<Collider2D>> arrayOfPlacesForProducts;
    int maxProducts = 12;

    void TakeProduct(Node* product);
    int ProductCount();
    static void describe(Fields<FarmProducts>& f);

private:
    std::deque<Ref<Node>> made_;
};

}  // namespace playset
