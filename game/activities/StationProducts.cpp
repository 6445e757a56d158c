/*
 * Keeps a station's products in a list, oldest first, and holds their number to a limit.
 * TakeProduct clears the landing spot, appends the new product and then sends old ones away until
 * the count fits; MakeRoom can also be called alone before something lands. Both remove through
 * sendAway, which drops the product from the list at once and destroys it after it has shrunk.
 */
#include "game/activities/StationProducts.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"
#include "game/shell/SoundManager.h"

namespace playset {

namespace {
constexpr float kSameSpot = 0.3f;     // world units: an earlier product this near the new one's spot is in its way
constexpr float kShrinkSeconds = 0.3f;

bool carried(const Node* n) { return ItemMover::selectedItem.get() == n; }
}  // namespace

int StationProducts::ProductCount() {
    std::erase_if(products, [](const Ref<Node>& p) { return !p; });
    return static_cast<int>(products.size());
}

void StationProducts::MakeRoom(Vec3 point, float reach) {
    ProductCount();
    // The loop runs over a copy because sendAway erases from `products`, which would invalidate
    // the iteration.
    for (const Ref<Node>& p : std::vector<Ref<Node>>(products)) {
        // Having a parent is what marks a product as put into a place; a loose one has none.
        if (!p || carried(p.get()) || p->parent()) continue;
        if (glm::distance(Vec2(p->position()), Vec2(point)) < reach) sendAway(p.get());
    }
}

void StationProducts::TakeProduct(Node* product, Vec3 restingPoint) {
    if (!product) return;
    if (auto* it = product->getComponent<Interactable>(); it && !arrayOfPlacesForProducts.empty())
        it->arrayOfAreasToCollideWith = arrayOfPlacesForProducts;

    // One the child left standing where the new one arrives makes room for it.
    MakeRoom(restingPoint, kSameSpot);
    products.emplace_back(product);

    // With a limit of 6, a seventh product sends one away. A limit of zero or less counts as 1, so
    // the new product itself can stay.
    while (ProductCount() > std::max(1, maxProducts)) {
        // Oldest loose one first; then the oldest in a place; never the one in a finger or the new one.
        Node* oldest = nullptr;
        // The first pass skips products that have a parent; the second runs only if the first
        // found nothing, and accepts them too.
        for (const bool loose : {true, false}) {
            for (const Ref<Node>& p : products) {
                if (p.get() == product || carried(p.get())) continue;
                if (loose && p->parent()) continue;
                oldest = p.get();
                break;
            }
            if (oldest) break;
        }
        // What remains is the new product or one being carried, so the list may stay above the
        // limit rather than loop forever.
        if (!oldest) break;
        sendAway(oldest);
    }
}

void StationProducts::sendAway(Node* product) {
    // Leaving the list before the shrink starts makes the count fall right away, which the loop in
    // TakeProduct relies on to end.
    std::erase_if(products, [product](const Ref<Node>& p) { return !p || p.get() == product; });
    if (auto* it = product->getComponent<Interactable>()) it->isAllowToDrag = false;
    for (auto* c : product->getComponentsInChildren<Collider2D>(true)) c->setEnabled(false);
    if (goneSound && SoundManager::instance) SoundManager::instance->PlayEffect(goneSound);
    Ref<Node> gone(product);
    tweens().scale(product, 0.0f, kShrinkSeconds).setEase(Ease::InBack).onComplete([gone] {
        if (gone) gone->engine().destroy(gone.get());
    });
}

void StationProducts::describe(Fields<StationProducts>& f) {
    f.field("arrayOfPlacesForProducts", &StationProducts::arrayOfPlacesForProducts);
    f.field("maxProducts", &StationProducts::maxProducts);
    f.field("goneSound", &StationProducts::goneSound);
    f.field("products", &StationProducts::products);
}

PLAYSET_COMPONENT(StationProducts)

}  // namespace playset
