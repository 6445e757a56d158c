// A save keeps each tracked object's parent only by its place in the saver's hierarchy list; a
// parent missing from the list comes back as "none", and the object's local position is then
// read as a world one (a duck on a shelf reappears at the scene's origin). So every node a
// tracked object can be put on must be in the list, in every scene of the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/characters/CharacterBarController.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "game/persistence/StateSaverAndLoader.h"
#include "game/shell/ShellWorld.h"

namespace playset::test {
namespace {

class SaverLists : public ::testing::TestWithParam<int> {};

TEST_P(SaverLists, EveryPlaceATrackedObjectCanRestOnIsInTheHierarchyList) {
    ShellWorld s("saver_lists_" + std::to_string(GetParam()));
    s.open(GetParam());
    StateSaverAndLoader* saver = StateSaverAndLoader::instance.get();
    ASSERT_NE(saver, nullptr) << "a play scene without a saver";

    std::set<const Node*> listed;
    for (auto& n : saver->arrayOfAllObjects)
        if (n) listed.insert(n.get());
    auto expectListed = [&](const Node* n, const std::string& why) {
        if (n && !listed.count(n)) ADD_FAILURE() << n->path() << " is missing from the hierarchy list: " << why;
    };

    // A listed node whose parent is not listed is taken off its parent at every restore.
    for (auto& n : saver->arrayOfAllObjects)
        if (n) expectListed(n->parent(), "the parent of the listed " + n->path());
    for (auto& o : saver->arrayOfObjectStateToSave) {
        ASSERT_TRUE(o) << "an empty entry in the tracked objects";
        expectListed(o->node(), "a tracked object");
        expectListed(o->node()->parent(), "the authored parent of " + o->node()->path());
    }
    // Only what a child can reach: a hidden pool (the photo frame's children) is placed by the
    // scene itself at every visit and must not be put back from a file.
    for (Node* root : s.e().roots())
        root->walk([&](Node* n) {
            for (auto* area : n->getComponents<PlacingObjectData>()) {
                // Things dropped in an area rest on one of its points, or on the area itself.
                if (area->arrayOfPoints.empty()) expectListed(n, "an area without points");
                for (auto& p : area->arrayOfPoints) expectListed(p.get(), "a point of the area " + n->path());
            }
            for (auto* bar : n->getComponents<CharacterBarController>())
                for (auto& p : bar->arrayOfStandingPoints) expectListed(p.get(), "a standing point of the bar");
        }, false);
}

std::vector<int> playScenes() { return {2, 3, 4, 5, 6, 8, 9}; }

INSTANTIATE_TEST_SUITE_P(PlayScenes, SaverLists, ::testing::ValuesIn(playScenes()),
                         [](const auto& info) { return "Scene" + std::to_string(info.param); });

}  // namespace
}  // namespace playset::test
