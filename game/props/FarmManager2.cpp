/*
 * Grows a vegetable in two stages on the point where a seed bag was dropped. ObjectPlacedTo() runs
 * on the drop event of the PlacingObjectData beside it, sends the bag home and instantiates a
 * sprout; when the sprout's half-second scaling ends, a callback swaps it for the grown plant and
 * hands that to FarmProducts, if the node has one. Both stages use the same seed index, so the two
 * template lists must keep the same order.
 */
#include "game/props/FarmManager2.h"

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "game/props/FarmManager.h"
#include "game/props/FarmProducts.h"

namespace playset {

// Names are compared letter for letter, so a spelling changed on one side falls through to 0 and
// sows the first template.
int FarmManager2::SeedIndex(const std::string& seedName) {
    if (seedName == "CabbageSeed") return 0;
    if (seedName == "CarrotSeed") return 1;
    if (seedName == "MoliSeed") return 2;
    if (seedName == "PumpkinSeed") return 3;
    if (seedName == "LetuceSeed") return 4;
    if (seedName == "TurnupSeed") return 5;
    return 0;
}

void FarmManager2::onEnable() {
    area_ = getComponent<PlacingObjectData>();
    if (area_) area_->OnObjectPlaced.subscribe(this, &FarmManager2::ObjectPlacedTo);
}

void FarmManager2::onDisable() {
    if (area_) area_->OnObjectPlaced.unsubscribe(this, &FarmManager2::ObjectPlacedTo);
    area_ = nullptr;
}

void FarmManager2::start() { CollectPlotPoints(node(), arrayOfPoints, length); }

void FarmManager2::ChangeMySortingOrder(Node* n) { ChangeNodeSortingOrderByHeight(n); }

Node* FarmManager2::grownTemplate(int index) const {
    // The cast turns a negative index into a huge one, so the two size checks below reject it as
    // well.
    const auto i = static_cast<std::size_t>(index);
    if (i < arrayOfPlantsTemplates2.size() && arrayOfPlantsTemplates2[i]) return arrayOfPlantsTemplates2[i].get();
    return i < arrayOfPlantsTemplates.size() ? arrayOfPlantsTemplates[i].get() : nullptr;
}

void FarmManager2::ObjectPlacedTo(Node* parent) {
    Node* seed = parent ? parent->child(0) : nullptr;
    if (!seed) return;
    auto& log = engine().log();
    log.info("switchIn");
    const int index = SeedIndex(seed->name);
    if (seed->name == "CabbageSeed") log.info("switchIn0");
    if (seed->name == "CarrotSeed") log.info("switchIn1");
    if (auto* bag = seed->getComponent<Interactable>()) bag->ResetMe();
    log.info("switchInLASt");

    // The sprout list alone decides whether anything is sown: a seed with an entry just in
    // arrayOfPlantsTemplates2 stops here.
    if (index >= static_cast<int>(arrayOfPlantsTemplates.size()) || !arrayOfPlantsTemplates[static_cast<std::size_t>(index)])
        return;
    Node* sprout = engine().instantiate(arrayOfPlantsTemplates[static_cast<std::size_t>(index)].get(), parent);
    sprout->setLocalPosition(Vec3(0.0f));
    // Half a second passes before the callback uses these nodes, so it keeps Refs and tests them:
    // without the point nothing is grown, while a missing sprout merely skips the destroy.
    Ref<Node> point(parent), sproutRef(sprout);
    tweens().scale(sprout, Vec3(1.0f), 0.5f).onComplete([this, index, point, sproutRef] {
        Node* grownFrom = grownTemplate(index);
        if (!point || !grownFrom) return;
        Node* grown = engine().instantiate(grownFrom, point.get());
        ChangeMySortingOrder(grown);
        engine().log().info(grown->name);
        grown->setLocalPosition(Vec3(0.0f, 0.0f, -0.1f));
        // The sprout goes once its replacement exists; on the early return above it stays on the
        // point.
        if (sproutRef) engine().destroy(sproutRef.get());
        grown->setActive(true);
        if (auto* box = grown->getComponent<BoxCollider2D>()) box->setEnabled(true);
        if (auto* item = grown->getComponent<Interactable>()) item->isAllowToDrag = true;
        // This comes last because TakeProduct() may destroy older products to make room for the
        // new one.
        if (auto* places = getComponent<FarmProducts>()) places->TakeProduct(grown);
    });
}

void FarmManager2::describe(Fields<FarmManager2>& f) {
    f.field("arrayOfPlantsTemplates", &FarmManager2::arrayOfPlantsTemplates);
    f.field("arrayOfPlantsTemplates2", &FarmManager2::arrayOfPlantsTemplates2);
    f.field("arrayOfPoints", &FarmManager2::arrayOfPoints);
    f.field("length", &FarmManager2::length);
}

PLAYSET_COMPONENT(FarmManager2)

}  // namespace playset
