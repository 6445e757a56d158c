/*
 * Grows a fruit plant where a seed bag was dropped. A PlacingObjectData on the same node reports
 * the drop, ObjectPlacedTo() picks a template by the bag's name and instantiates it on the point,
 * and timed steps follow: the plant scales up for 3 s, then colorBlinks brings out its fruits. The
 * subscription lasts from onEnable() to onDisable(), with area_ carrying the pointer between the
 * two.
 */
#include "game/props/FarmManager.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

void CollectPlotPoints(Node* manager, std::vector<Ref<Node>>& points, int& length) {
    points.clear();
    for (Node* c : manager->children()) points.emplace_back(c);
    length = static_cast<int>(points.size());
}

// --- colorBlinks ---------------------------------------------------------------------------------

void colorBlinks::ChangeSize() {
    for (auto& fruit : fruits)
        if (fruit) fruit->setLocalScale(Vec3(0.0f));
}

void colorBlinks::CreatChilds() { startRoutine(RipenInTurn()); }

Routine colorBlinks::RipenInTurn() {
    for (std::size_t i = 0; i < fruits.size(); ++i) {
        // The 1 s delay runs inside the 2 s wait: fruit 1 gets its turn at 2 s, starts growing at
        // 3 s and is full size at 3.5 s, half a second before fruit 2's turn. An empty slot still
        // uses up its 2 s.
        if (Node* fruit = fruits[i].get()) tweens().scale(fruit, Vec3(1.0f), 0.5f).setDelay(1.0f);
        co_await wait(2.0f);
    }
}

void colorBlinks::describe(Fields<colorBlinks>& f) {
    f.field("fruits", &colorBlinks::fruits);
    f.method("ChangeSize", &colorBlinks::ChangeSize);
    f.method("CreatChilds", &colorBlinks::CreatChilds);
}

PLAYSET_COMPONENT(colorBlinks)

// --- FarmManager ---------------------------------------------------------------------------------

int FarmManager::SeedIndex(const std::string& seedName) {
    if (seedName == "AppleSeed") return 0;
    if (seedName == "CherrySeed") return 1;
    if (seedName == "CornSeed") return 2;
    if (seedName == "WheatSeed") return 3;
    return 0;
}

void FarmManager::onEnable() {
    area_ = getComponent<PlacingObjectData>();
    if (area_) area_->OnObjectPlaced.subscribe(this, &FarmManager::ObjectPlacedTo);
}

void FarmManager::onDisable() {
    if (area_) area_->OnObjectPlaced.unsubscribe(this, &FarmManager::ObjectPlacedTo);
    area_ = nullptr;
}

void FarmManager::start() { CollectPlotPoints(node(), arrayOfPoints, length); }

void FarmManager::ObjectPlacedTo(Node* parent) {
    Node* seed = parent ? parent->child(0) : nullptr;
    if (!seed) return;
    const int index = SeedIndex(seed->name);
    // The bag goes home first, so the same bag can sow again at once.
    if (auto* bag = seed->getComponent<Interactable>()) bag->ResetMe();
    // SeedIndex() gives 0 to 3, so just the upper bound needs a test: with three templates a
    // "WheatSeed" (3) stops here.
    if (index >= static_cast<int>(arrayOfPlantsTemplates.size())) return;
    Node* plantTemplate = arrayOfPlantsTemplates[static_cast<std::size_t>(index)].get();
    if (!plantTemplate) return;

    Node* plant = engine().instantiate(plantTemplate, parent);
    plant->setLocalScale(Vec3(0.0f));
    auto* blinks = plant->getComponent<colorBlinks>();
    if (blinks) blinks->ChangeSize();
    if (auto* animator = plant->getComponent<Animator>()) animator->setEnabled(true);
    // The callback runs 3 s later, when the plant may be gone, so it holds a Ref and tests it. A
    // plant without colorBlinks leaves the Ref empty and simply scales up.
    Ref<colorBlinks> ripen(blinks);
    tweens().scale(plant, Vec3(1.0f), 3.0f).onComplete([ripen] {
        if (ripen) ripen->CreatChilds();
    });
    plant->setLocalPosition(Vec3(0.0f));
    // Activation comes after the scales are zeroed, so a template kept inactive does not flash up
    // at full size.
    plant->setActive(true);
}

void FarmManager::describe(Fields<FarmManager>& f) {
    f.field("arrayOfPlantsTemplates", &FarmManager::arrayOfPlantsTemplates);
    // Whatever is set here is replaced in start() by the manager node's children, and length with
    // it.
    f.field("arrayOfPoints", &FarmManager::arrayOfPoints);
    f.field("length", &FarmManager::length);
}

PLAYSET_COMPONENT(FarmManager)

}  // namespace playset
