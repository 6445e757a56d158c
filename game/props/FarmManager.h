#pragma once
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

class PlacingObjectData;

// A fruit plant's fruits: hidden when the plant appears, then ripening one after another.
class colorBlinks : public Behaviour {
public:
    std::vector<Ref<Node>> fruits;

    // Every fruit shrinks to nothing.
    void ChangeSize();
    // The fruits grow in list order: fruit k starts 2k + 1 s after the call and takes 0.5 s.
    void CreatChilds();
    Routine RipenInTurn();

    static void describe(Fields<colorBlinks>& f);
};

// A fruit plot: a seed bag dropped on one of the plot's points goes home, and a fruit plant grows
// on that point; its fruits then ripen in turn.
class FarmManager : public Behaviour {
public:
    std::vector<Ref<Node>> arrayOfPlantsTemplates;
    std::vector<Ref<Node>> arrayOfPoints;
    int length = 0;

    // The plant template index of a seed bag, by its exact node name (unknown names: 0).
    static int SeedIndex(const std::string& seedName);
    // The reaction to a seed that came to rest on `parent`, one of the plot's points.
    void ObjectPlacedTo(Node* parent);

    void onEnable() override;
    void onDisable() override;
    void start() override;
    static void describe(Fields<FarmManager>& f);

private:
    PlacingObjectData* area_ = nullptr;
};

// The points of a plot: the manager node's children, in order.
void CollectPlotPoints(Node* manager, std::vector<Ref<Node>>& points, int& length);

}  // namespace playset
