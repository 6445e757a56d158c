#include "game/props/FarmProducts.h"

#include "engine/scene/Node.h"
#include "game/interaction/Interactable.h"

namespace playset {

void FarmProducts::TakeProduct(Node* product) {
    if (!product || arrayOfPlacesForProducts.empty()) return;
    for (auto* item : product->getComponentsInChildren<Interactable>(true))
        if (item->arrayOfAreasToCollideWith.empty()) item->arrayOfAreasToCollideWith = arrayOfPlacesForProducts;
}

void FarmProducts::describe(Fields<FarmProducts>& f) {
    f.field("arrayOfPlacesForProducts", &FarmProducts::arrayOfPlacesForProducts);
}

PLAYSET_COMPONENT(FarmProducts)

}  // namespace playset
