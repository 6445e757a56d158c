// The shipped dress-up room (build index 4) played in-process: every child in the bar can be
// pulled out, dressed and put back, the spawner fills the photo frame, and the balloon's thread
// stays on it.
#include "CharacterWorld.h"

#include "game/characters/AttacherObjects.h"
#include "game/characters/ClothAttacherObjects.h"

namespace playset::test {
namespace {

class DressUpRoom : public CharacterTest {};

TEST_F(DressUpRoom, EveryChildCanBePulledOutDressedAndPutBack) {
    World w(R"({"name": "empty", "nodes": []})");
    w->loadSceneNow(4);
    w.seconds(1.5f);
    // The spawner has put one small child in the photo frame.
    Node* spot = w.node("/PhotoFrame/Spot");
    ASSERT_EQ(spot->childCount(), 1u);
    EXPECT_EQ(spot->child(0)->localScale(), Vec3(0.2f));

    tapButton(w, "/Canvas/BarButton");
    w.seconds(1.2f);
    auto& bar = *w.node("/Main Camera/Bar")->getComponent<CharacterBarController>();
    ASSERT_TRUE(bar.isCharacterPanelOpen);
    ASSERT_GT(bar.arrayOfStandingPoints.size(), 8u);  // more points than the view holds: it scrolls

    Node* dress = w.node("/ShelfDresses/Spot1/DressSun");
    auto* item = dress->getComponent<ClothAttacherObjects>();
    // Each child visible in the bar: out onto the floor, the dress swapped on, back into the bar.
    for (int i = 2; i <= 6; ++i) {
        Node* point = bar.arrayOfStandingPoints[static_cast<std::size_t>(i)].get();
        ASSERT_EQ(point->childCount(), 1u) << i;
        Node* kid = point->child(0);
        auto* cm = kid->getComponent<CharacterManager>();
        SCOPED_TRACE(kid->name);
        const Vec3 middle = kid->position() + Vec3(0, 0.8f, 0);
        carry(w, middle, {-3, -2.6f, 0});
        ASSERT_EQ(kid->parent(), nullptr);
        EXPECT_FALSE(cm->isInCharacterBar);
        const int worn = cm->currentDressNumber, held = item->currentIndexHolding;
        carry(w, dress->position(), kid->position() + Vec3(0, 1.0f, 0));
        EXPECT_EQ(cm->currentDressNumber, held);
        EXPECT_EQ(item->currentIndexHolding, worn);
        EXPECT_NEAR(dress->position().y, -4.4f, 1e-3f);  // fell to the floor
        int shown = 0;
        for (auto& d : cm->arrayOfDress) shown += d->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 1);
        carry(w, kid->position() + Vec3(0, 0.8f, 0), {-3, -6.2f, 0});
        ASSERT_NE(kid->parent(), nullptr);
        EXPECT_EQ(kid->parent()->parent(), w.node("/Main Camera/Bar"));
        EXPECT_EQ(kid->getComponentInChildren<SpriteRenderer>()->sortingLayerName, "Character_Layer");
    }
    for (const auto& line : w->log().lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

TEST_F(DressUpRoom, TheBalloonsThreadRunsFromItsPostToIt) {
    World w(R"({"name": "empty", "nodes": []})");
    w->loadSceneNow(4);
    w.seconds(1.0f);
    auto* balloon = w.node("/Balloon")->getComponent<AttacherObjects>();
    ASSERT_TRUE(balloon->thread);
    EXPECT_EQ(balloon->thread->parent(), w.node("/BalloonPost"));
    auto& points = balloon->threadUsing->arrayOfThreadPoints;
    expectNear(points.front()->position(), w.node("/BalloonPost/Knot")->position());
    expectNear(points.back()->position(), w.node("/Balloon/Tie")->position());
}

}  // namespace
}  // namespace playset::test
