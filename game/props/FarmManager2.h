#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

class PlacingObjectData;

// A vegetable plot: a seed bag dropped on a point goes home, a sprout pops up there and, half a
// second later, the grown vegetable takes its place, ready to be carried away.
class FarmManager2 : public Behaviour {
public:
    std::vector<Ref<Node>> arrayOfPlantsTemplates;   // the sprouts, by seed
    std::vector<Ref<Node>> arrayOfPlantsTemplates2;  // the grown vegetables, by seed
    std::vector<Ref<Node>> arrayOfPoints;
    int length = 0;

    // The template index of a seed bag, by its exact node name (unknown names: 0).
    static int SeedIndex(const std::string& seedName);
    void ObjectPlacedTo(Node* parent);
    // Height re-basing of the node: its renderers to "Default", the first at its height's order.
    void ChangeMySortingOrder(Node* node);

    void onEnable() override;
    void onDisable() override;
    void start() override;
    static void describe(Fields<FarmManager2>& f);

private:
    // The grown vegetable: the second list's entry when the scene gives one, else the sprout's.
    Node* grownTemplate(int index) const;
    PlacingObjectData* area_ = nullptr;
};

}  // namespace playset
