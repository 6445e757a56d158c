#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Where the farm's run-time copies may be put down. A template cannot name the scene's places,
// so the plot or hatchery that makes a copy (a grown vegetable, a chick) gives every draggable
// object in it these areas.
class FarmProducts : public Behaviour {
public:
    std::vector<Ref<Collider2D>> arrayOfPlacesForProducts;

    void TakeProduct(Node* product);
    static void describe(Fields<FarmProducts>& f);
};

}  // namespace playset
