// The shipped shop (build index 9), played in-process: goods through every machine, a child
// through the gate.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIElements.h"
#include "game/characters/CharacterBarController.h"
#include "game/interaction/Interactable.h"
#include "game/props/ScaningMachines.h"
#include "support/World.h"

namespace playset::test {
namespace {

constexpr int kShop = 9;

// Starts each test with the shop running and its six goods in hand. The tests pick goods by index,
// so the order in which the constructor collects them is part of the contract.
class ShopScene : public ::testing::Test {
protected:
    // World is built from a scene description, so it gets one with no nodes; the shop is then
    // loaded over it by index.
    ShopScene() : w(R"({"name": "empty", "nodes": []})") {
        w->loadSceneNow(kShop);
        // The shop runs for a moment before the spots are looked up and their goods read.
        w.seconds(1.5f);
        // Indexes 0 to 2 are the middle shelf and 3 to 5 the bottom shelf, left in the order of
        // the list on the field below.
        for (const char* spot : {"/ShelfMiddle/Spot0", "/ShelfMiddle/Spot1", "/ShelfMiddle/Spot2", "/ShelfBottom/Spot0",
                                 "/ShelfBottom/Spot1", "/ShelfBottom/Spot2"})
            goods.push_back(w.node(spot)->child(0));
    }
    // Reads both positions at the time of the call, so a good can be carried on from wherever it
    // is now. The settle time runs the game after the release and has to outlast whatever the
    // machine does.
    void carryTo(Node* what, const std::string& spot, float settle) {
        w.drag(what->position(), w.node(spot)->position(), 8);
        w.seconds(settle);
    }
    World w;
    std::vector<Node*> goods;  // apple, milk, cereal, bread, cheese, juice
};

TEST_F(ShopScene, GoodsGoThroughEveryMachine) {
    ASSERT_EQ(goods.size(), 6u);
    for (Node* g : goods) ASSERT_NE(g, nullptr);
    Node* apple = goods[0];
    Node* milk = goods[1];
    Node* cereal = goods[2];
    Node* bread = goods[3];
    Node* cheese = goods[4];

    carryTo(apple, "/Scale/Spot0", 0.5f);
    // stoi throws when the text does not begin with a number, so a display without a reading fails
    // the test too.
    const int weight = std::stoi(w.node("/Canvas/Weight")->getComponent<Text>()->text);
    EXPECT_GE(weight, 1);
    EXPECT_LE(weight, 19);

    carryTo(milk, "/Scanner/Spot0", 0.5f);
    auto* light = w.node("/Scanner/Light")->getComponent<Animator>();
    EXPECT_TRUE(light->enabled());
    EXPECT_EQ(light->currentState(), "flash");

    // Kept for its address alone: the converter has to give the cereal a different sprite object.
    const Sprite* before = cereal->getComponent<SpriteRenderer>()->sprite.get();
    carryTo(cereal, "/Converter/Spot0", 2.0f);
    EXPECT_EQ(cereal->parent(), nullptr) << "out of the converter's chute";
    EXPECT_NE(cereal->getComponent<SpriteRenderer>()->sprite.get(), before) << "gift-wrapped";
    EXPECT_TRUE(cereal->getComponent<Interactable>()->isAllowToDrag);
    carryTo(bread, "/Turntable/Spot0", 1.0f);
    // remainder folds the angle into -180 to 180, so 90, 450 and -270 degrees count as the same
    // quarter turn.
    EXPECT_NEAR(std::remainder(bread->eulerAngles().z, 360.0f), 90.0f, 0.5f);

    // Three seconds let the cheese drop and land, yet must end before it is handed back, or it
    // would have a parent again.
    carryTo(cheese, "/Trapdoor/Spot0", 3.0f);
    EXPECT_EQ(cheese->parent(), nullptr);
    EXPECT_NE(cheese->getComponent<Rigidbody2D>(), nullptr);
    const Vec3 bin = w.node("/Bin")->position();
    EXPECT_NEAR(cheese->position().x, bin.x, 1.2f) << "it fell into the bin";
    EXPECT_LT(cheese->position().y, bin.y + 1.6f);
    EXPECT_GT(cheese->position().y, -5.0f) << "and is still on the screen";
    // rfind with position 0 matches at the start of the line, so a line that merely mentions an
    // error further on does not fail the test.
    for (const auto& line : w->log().lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

TEST_F(ShopScene, AChildWalkingThroughTheGateLightsItsLamp) {
    const Vec4 r = screenRectOf(w.node("/Canvas/BarButton"));
    // The rectangle holds x, y, width and height, so this is the middle of the button.
    w.touchDown(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f));
    // A frame with the finger down puts the press and the release in different frames.
    w.frames(1);
    w.touchUp();
    w.seconds(1.2f);
    auto& bar = *w.node("/Main Camera/Bar")->getComponent<CharacterBarController>();
    ASSERT_TRUE(bar.isCharacterPanelOpen);
    // The camera has sunk for the bar; the scale's reading stays on the scale's display.
    const Vec4 label = screenRectOf(w.node("/Canvas/Weight"));
    const Vec3 display = w->mainCamera()->worldToScreen(w.node("/Scale/Display")->position());
    EXPECT_NEAR(label.x + label.z * 0.5f, display.x, 1.0f);
    EXPECT_NEAR(label.y + label.w * 0.5f, display.y, 1.0f);
    Node* kid = bar.arrayOfStandingPoints[2]->child(0);
    ASSERT_NE(kid, nullptr);
    // The child is gripped 0.8 above its origin. The same offset is added at both ends of the
    // drag, so it cancels out and the origin travels exactly to the gate's spot.
    const Vec3 grip(0, 0.8f, 0);
    w.drag(kid->position() + grip, w.node("/Gate/Spot0")->position() + grip, 8);
    w.seconds(0.5f);
    EXPECT_EQ(kid->parent(), w.node("/Gate/Spot0"));
    auto* lamp = w.node("/Gate/Light")->getComponent<Animator>();
    EXPECT_TRUE(lamp->enabled());
    EXPECT_EQ(lamp->currentState(), "flash");
    EXPECT_TRUE(kid->getComponent<Interactable>()->isAllowToDrag) << "the gate does not hold the child";
}

// Goods that fall through the trapdoor are handed back onto the shelf a moment after landing in
// the bin, draggable as before, so none is ever lost.
bool restsOnShelf(Node* good) {
    auto* item = good->getComponent<Interactable>();
    auto* box = good->getComponent<Collider2D>();
    // The parent is tested first, so a good still falling gives false here. A child count of 1
    // means that no other good shares the spot, and the missing rigidbody that the fall is over.
    return good->parent() && good->parent()->parent() &&
           (good->parent()->parent()->name == "ShelfMiddle" || good->parent()->parent()->name == "ShelfBottom") &&
           good->parent()->childCount() == 1 && item->isAllowToDrag && box->isTrigger &&
           !good->getComponent<Rigidbody2D>();
}

TEST_F(ShopScene, EveryGoodThatFallsThroughTheTrapdoorComesBackToItsOwnSpot) {
    // Remembered before anything moves, since a falling good has no parent to tell where it came
    // from.
    std::vector<Node*> homes;
    for (Node* g : goods) homes.push_back(g->parent());
    for (Node* g : goods) {
        carryTo(g, "/Trapdoor/Spot0", 1.0f);
        EXPECT_EQ(g->parent(), nullptr) << g->name << " fell";
        EXPECT_FALSE(g->getComponent<Interactable>()->isAllowToDrag);
    }
    // Counted from the last good, which has then had its one second of settling plus the whole
    // hand-back time; the others fell earlier.
    w.seconds(ScaningMAchine3::kHandBackSeconds);
    for (std::size_t i = 0; i < goods.size(); ++i) {
        SCOPED_TRACE(goods[i]->name);
        EXPECT_EQ(goods[i]->parent(), homes[i]);
        EXPECT_TRUE(restsOnShelf(goods[i]));
        // The position is relative to the spot, so zero means the good sits at the spot's own
        // height, and the angle below shows that no tilt is left from the fall.
        EXPECT_NEAR(goods[i]->localPosition().y, 0.0f, 1e-3f);
        EXPECT_NEAR(goods[i]->eulerAngles().z, 0.0f, 1e-3f);
    }
    // And the child can play with it again: the cheese goes onto the scale.
    carryTo(goods[4], "/Scale/Spot0", 0.5f);
    EXPECT_EQ(goods[4]->parent(), w.node("/Scale/Spot0"));
    for (const auto& line : w->log().lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

TEST_F(ShopScene, AGoodWhoseSpotWasTakenMeanwhileComesBackToAFreeSpotOfItsShelf) {
    Node* apple = goods[0];
    Node* bread = goods[3];
    Node* cheese = goods[4];
    // The short settle times matter: the bread and the apple have to be moved while the cheese is
    // still away.
    carryTo(cheese, "/Trapdoor/Spot0", 0.5f);
    ASSERT_EQ(cheese->parent(), nullptr);
    carryTo(bread, "/Scale/Spot0", 0.5f);
    carryTo(apple, "/ShelfBottom/Spot1", 0.5f);
    ASSERT_EQ(apple->parent(), w.node("/ShelfBottom/Spot1")) << "the apple took the cheese's place";
    w.seconds(ScaningMAchine3::kHandBackSeconds);
    // With the apple on Spot1 and the juice on Spot2, Spot0 is the one free place on the bottom
    // shelf. The apple's old spot is free as well, but on the other shelf.
    EXPECT_EQ(cheese->parent(), w.node("/ShelfBottom/Spot0")) << "the bread's empty spot, not on the apple";
    EXPECT_TRUE(restsOnShelf(cheese));
    EXPECT_TRUE(restsOnShelf(apple));
}

}  // namespace
}  // namespace playset::test
