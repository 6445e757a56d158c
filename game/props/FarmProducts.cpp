/*
 * Gives newly made products their drop areas and keeps their number down. TakeProduct() appends to
 * made_, so the front is the oldest and trimming starts there.
 */
#include "game/props/FarmProducts.h"

#include "engine/Engine.h"
#include "engine/scene/Node.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"

namespace playset {

void FarmProducts::TakeProduct(Node* product) {
    if (!product) return;
    for (auto* item : product->getComponentsInChildren<Interactable>(true)) {
        // Areas already set on the object are kept.
        if (item->arrayOfAreasToCollideWith.empty()) item->arrayOfAreasToCollideWith = arrayOfPlacesForProducts;
        made_.emplace_back(item->node());
    }
    // The count first sweeps out dead Refs, so the loop meets live nodes. With 14 alive and a
    // limit of 12 the two oldest go; if the oldest is held, the second and third go instead.
    int alive = ProductCount();
    for (auto it = made_.begin(); alive > maxProducts && it != made_.end();) {
        if (it->get() == ItemMover::selectedItem.get()) {
            ++it;
            continue;
        }
        engine().destroy(it->get());
        it = made_.erase(it);
        --alive;
    }
}

int FarmProducts::ProductCount() {
    std::erase_if(made_, [](const Ref<Node>& n) { return !n; });
    return static_cast<int>(made_.size());
}

void FarmProducts::describe(Fields<FarmProducts>& f) {
    f.field("arrayOfPlacesForProducts", &FarmProducts::arrayOfPlacesForProducts);
    f.field("maxProducts", &FarmProducts::maxProducts);
}

PLAYSET_COMPONENT(FarmProducts)

}  // namespace playset
