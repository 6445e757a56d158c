// The sandbox play scene: every way a toy can settle, tried with a finger as a child would.
#include <gtest/gtest.h>

#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

class SandboxScene : public ::testing::Test {
protected:
    void SetUp() override {
        w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "sandbox.json");
        w->frames(30);
    }
    Node* toy(const char* name) { return w->engine().find(name); }
    std::string parentOf(const char* name) {
        Node* n = toy(name);
        return n && n->parent() ? n->parent()->path() : "";
    }
    // Where a toy's picture ends at the bottom, and the floor line toys stand on.
    float bottomOf(const char* name) { return toy(name)->getComponent<SpriteRenderer>()->bounds().min().y; }
    float floorLine() { return w->node("/Ground")->position().y; }
    void carry(const char* name, Vec3 to) {
        w->drag(toy(name)->position(), to, 20);
        w->seconds(1.0f);
    }
    std::unique_ptr<World> w;
};

TEST_F(SandboxScene, ToysSettleInEveryKindOfPlace) {
    carry("Ball", {7.0f, -2.3f, 0});  // the toy box has no points
    EXPECT_EQ(parentOf("Ball"), "/ToyBox");
    carry("Teddy", {0.2f, 2.0f, 0});  // the shelf's free middle spot
    EXPECT_EQ(parentOf("Teddy"), "/Shelf/Spot1");
    carry("Duck", {-7.3f, -2.3f, 0});  // the basket spot the ball left; the basket wiggles
    EXPECT_EQ(parentOf("Duck"), "/Basket/Point0");
    EXPECT_EQ(w->node("/Basket")->getComponent<Animator>()->currentState(), "wiggle");
    carry("StarBlock", {3, 0, 0});  // let go in the air: falls and stands on the floor line
    EXPECT_EQ(parentOf("StarBlock"), "");
    EXPECT_NEAR(bottomOf("StarBlock"), floorLine(), 1e-4f);
}

TEST_F(SandboxScene, PanShowsTheRightOfTheRoomWhereTheHatSendsToysHome) {
    w->touchDown({900, 500});
    w->frames(1);
    for (int i = 1; i <= 10; ++i) {
        w->touchMove({900.0f - 50.0f * static_cast<float>(i), 500});
        w->frames(1);
    }
    w->touchUp();
    w->seconds(0.2f);  // the pan's own release frees the locks after a moment
    EXPECT_NEAR(w->node("/Main Camera")->position().x, 4.5f, 1e-4f);  // the right edge of the room
    carry("Teddy", {10.0f, -2.7f, 0});
    w->seconds(0.3f);  // the shrink takes a second
    EXPECT_EQ(parentOf("Teddy"), "");
    EXPECT_NEAR(toy("Teddy")->position().x, -0.5f, 1e-4f);
    EXPECT_NEAR(toy("Teddy")->position().y, -3.08f, 1e-4f);
}

TEST_F(SandboxScene, HomeButtonTakesTheTouchAndSendsTheTeddyBack) {
    carry("Teddy", {3, 0, 0});
    ASSERT_NEAR(bottomOf("Teddy"), floorLine(), 1e-4f);
    w->touchDown({1130, 730});  // on the button in the top-right corner
    w->frames(1);
    w->touchUp();
    w->frames(2);
    EXPECT_FALSE(ItemMover::selectedItem);
    EXPECT_NEAR(toy("Teddy")->position().x, -0.5f, 1e-4f);
    EXPECT_NEAR(toy("Teddy")->position().y, -3.08f, 1e-4f);
}

}  // namespace
}  // namespace playset
