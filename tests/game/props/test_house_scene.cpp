// The real house, played as a child plays it: lockers, doors, the stove, the bowl and the toaster,
// then the whole round through the real binary by a script.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "game/interaction/PlacingObjectData.h"
#include "game/props/LockerObject.h"
#include "game/props/SwitcherObject.h"
#include "game/shell/BgSoundController.h"
#include "HouseWorld.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

class HouseScene : public test::HouseProps {
protected:
    void SetUp() override {
        w = test::World::fromFile(fs::path(PLAYSET_CONTENT_DIR) / "scenes" / "house.json");
        w->frames(30);
    }
};

TEST_F(HouseScene, OpensInTheKitchenWithEveryLockerShutAndTheMusicPlaying) {
    EXPECT_NEAR(w->node("/Main Camera")->position().x, -12.5f, 1e-4f);
    for (auto* locker : w->engine().findObjectsOfType<LockerObject>()) EXPECT_EQ(locker->currentState, lockerState::close) << locker->node()->path();
    EXPECT_FALSE(draggable("/KitchenFridge/Shelves/Top0/Milk"));
    EXPECT_FALSE(w->node("/Oven/OvenInside")->activeSelf());
    // Every other place to put things is open: only a locker's own areas are shut.
    std::set<const Collider2D*> lockedAway;
    for (auto* locker : w->engine().findObjectsOfType<LockerObject>())
        for (auto& area : locker->arrayOfAreaUnderConsidration) {
            // A locker holds only what is inside it: the areas of its own piece of furniture.
            EXPECT_EQ(area->node()->root(), locker->node()->root()) << locker->node()->path() << " holds " << area->node()->path();
            lockedAway.insert(area.get());
        }
    for (auto* area : w->engine().findObjectsOfType<PlacingObjectData>(true)) {
        auto* box = area->node()->getComponent<Collider2D>();
        if (lockedAway.count(box)) continue;
        EXPECT_TRUE(area->node()->activeInHierarchy()) << area->node()->path();
        EXPECT_TRUE(box->enabled()) << area->node()->path();
    }
    ASSERT_NE(BgSoundController::Instance(), nullptr);
    EXPECT_TRUE(BgSoundController::Instance()->getComponent<AudioSource>()->isPlaying());
}

TEST_F(HouseScene, FridgeOpensAndItsMilkCanBeCarriedToTheCounter) {
    tapAt({-15.6f, -1.6f, 0});
    w->seconds(1.2f);
    Node* milk = w->node("/KitchenFridge/Shelves/Top0/Milk");
    ASSERT_TRUE(milk->getComponent<Interactable>()->isAllowToDrag);
    w->drag(milk->position(), {-9.0f, -0.4f, 0}, 12);
    w->seconds(1.0f);
    ASSERT_NE(milk->parent(), nullptr);
    EXPECT_EQ(milk->parent()->parent(), w->node("/Counter/CounterTop"));
}

TEST_F(HouseScene, BowlHandsAFruitIntoTheFingerAndTheToasterSlidesToastOntoTheCounter) {
    w->touchDownAt({-7.7f, -0.3f, 0});
    w->frames(1);
    EXPECT_EQ(ItemMover::selectedItem.get(), w->node("/Apple"));
    w->touchUp();
    w->seconds(1.0f);
    Node* toast = w->node("/Toast0");
    tap("/Toaster");
    w->seconds(2.0f);
    ASSERT_NE(toast->parent(), nullptr);
    EXPECT_EQ(toast->parent()->parent(), w->node("/Counter/CounterTop"));
}

TEST_F(HouseScene, AStoveTapLightsItAndASwipeStillPansTheHouse) {
    tap("/Stove");
    EXPECT_TRUE(w->node("/Stove/FlameLeft")->activeSelf());
    // A swipe across the wall pans: no locker holds the pan for a touch off its door.
    w->touchDown({1000, 770});
    w->frames(1);
    for (int i = 1; i <= 10; ++i) {
        w->touchMove({1000.0f - 60.0f * static_cast<float>(i), 770});
        w->frames(1);
    }
    w->touchUp();
    w->seconds(0.2f);
    EXPECT_GT(w->node("/Main Camera")->position().x, -12.5f + 5.0f);
}

TEST(HouseRound, EveryLockerDoorSwitcherAndDispenserAnswersThroughTheRealBinary) {
    const fs::path dir = fs::temp_directory_path() / ("playset_house_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + PLAYSET_BINARY +
                            "' --headless --script '" + PLAYSET_TEST_DIR +
                            "/fixtures/scripts/house_round.txt' --data-dir data --settings data/settings.json 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    // Across the house, the factory, the sandbox and the house again: one music player, started once.
    auto count = [&out](const std::string& what) {
        int n = 0;
        for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("the music player starts"), 1) << out;
    EXPECT_EQ(count("music already playing"), 3) << out;
}

}  // namespace
}  // namespace playset
