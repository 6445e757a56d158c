// The shipped dress-up room (build index 4) played in-process: every child in the bar can be
// pulled out, dressed and put back, the spawner fills the photo frame, and the balloon's thread
// stays on it.
#include "CharacterWorld.h"

#include "game/characters/AttacherObjects.h"
#include "game/characters/ClothAttacherObjects.h"
#include "engine/render/SkinnedSpriteMesh.h"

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

TEST_F(DressUpRoom, AChildsArmsFollowItsHandsAndTheWavingArmComesInFront) {
    World w(R"({"name": "empty", "nodes": []})");
    w->loadSceneNow(4);
    w.seconds(1.5f);
    tapButton(w, "/Canvas/BarButton");
    w.seconds(1.2f);
    Node* kid = w.node("/Main Camera/Bar/Point5/Kai");
    // Picked, its idle clip starts over; it stands on the floor a moment later.
    w.drag(kid->position() + Vec3(0, 0.8f, 0), {2, -2.2f, 0}, 6);
    Node* wrist = w.node("/Kai/Rig/RightArm_1/RightArm_1b/RightArm_3");
    Node* target = w.node("/Kai/Rig/RightTarget");
    Node* shoulder = w.node("/Kai/Rig/RightArm_1");
    auto* arm = w.node("/Kai/SpriteMeshes/RightArm_2")->getComponent<SkinnedSpriteMesh>();
    auto order = [&](const char* path) { return w.node(path)->getComponent<SpriteRenderer>()->sortingOrder; };
    w.seconds(0.9f);  // about a second into the clip: the arm hangs, behind the body
    EXPECT_LT(glm::distance(wrist->position(), target->position()), 0.05f);
    EXPECT_LT(wrist->position().y, shoulder->position().y);
    EXPECT_LT(arm->sortingOrder, order("/Kai/Legs"));
    w.seconds(1.3f);  // waving: the hand is up by the head and the arm in front of it
    EXPECT_GT(wrist->position().y, shoulder->position().y);
    EXPECT_LT(glm::distance(wrist->position(), target->position()), 0.05f);
    EXPECT_GT(arm->sortingOrder, order("/Kai/Head"));
    // The skinned arm bends with its bones: its lowest vertices end at the raised wrist.
    float top = -1e9f;
    for (const Vec3& v : arm->deformedVertices()) top = std::max(top, v.y);
    EXPECT_GT(top, shoulder->position().y);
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
