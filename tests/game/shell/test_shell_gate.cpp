// The grown-up's gate: nothing leaves the game, and no scene starts again, unless the marked
// spot is held still for three seconds. A child's taps and swipes never get through.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "game/shell/GrownUpGate.h"
#include "game/shell/ShellWorld.h"

namespace playset::test {
namespace {

const char* kSpot = "/Canvas/Gate/Card/HoldSpot";

struct Attempt {
    const char* name;
    std::function<void(ShellWorld&)> touch;
    bool passes;
};
std::ostream& operator<<(std::ostream& o, const Attempt& a) { return o << a.name; }

const Attempt kAttempts[] = {
    {"Tap", [](ShellWorld& s) { s.press(kSpot); }, false},
    {"ShortPress", [](ShellWorld& s) { s.hold(kSpot, 1.0f); }, false},
    {"AlmostThreeSeconds", [](ShellWorld& s) { s.hold(kSpot, 2.8f); }, false},
    {"TwoPressesAddingUpToFour",
     [](ShellWorld& s) {
         s.hold(kSpot, 2.0f);
         s.hold(kSpot, 2.0f);
     },
     false},
    {"PressedThenSlidOff",
     [](ShellWorld& s) {
         const Vec4 r = s.w->node(kSpot)->getComponent<Button>()->screenRect();
         s.w->touchDown(Vec2(r.x + r.z / 2, r.y + r.w / 2));
         s.w->seconds(0.5f);
         s.w->touchMove(Vec2(r.x - 200.0f, r.y));
         s.w->seconds(3.0f);
         s.w->touchUp();
         s.w->frames(1);
     },
     false},
    {"RandomTouches",
     [](ShellWorld& s) {
         // A child's hand all over the screen: taps, presses and swipes in any place.
         std::mt19937 rng(7);
         std::uniform_real_distribution<float> x(0.0f, 1200.0f), y(0.0f, 800.0f), t(0.02f, 0.9f);
         for (int i = 0; i < 300; ++i) {
             s.w->touchDown({x(rng), y(rng)});
             s.w->seconds(t(rng));
             s.w->touchMove({x(rng), y(rng)});
             s.w->seconds(t(rng));
             s.w->touchUp();
             s.w->frames(1);
         }
     },
     false},
    {"HeldThreeSeconds", [](ShellWorld& s) { s.hold(kSpot, 3.05f); }, true},
};

class GateOnRate : public ::testing::TestWithParam<Attempt> {};

TEST_P(GateOnRate, OpensTheStoreOnlyForAThreeSecondHold) {
    ShellWorld s(std::string("gate_") + GetParam().name);
    s.open(0);
    s.w->seconds(1.2f);
    s.press("/Canvas/Rate");
    ASSERT_TRUE(s.w->node("/Canvas/Gate")->activeSelf());
    GetParam().touch(s);
    const bool opened = !s.w->platform().urls.empty();
    EXPECT_EQ(opened, GetParam().passes) << (opened ? s.w->platform().urls.front() : "");
    if (GetParam().passes) {
        EXPECT_EQ(s.w->platform().urls.front().rfind("market://details?id=", 0), 0u);
    }
    EXPECT_FALSE(s.w->platform().quitRequested);
}

INSTANTIATE_TEST_SUITE_P(Touches, GateOnRate, ::testing::ValuesIn(kAttempts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gate, ThePrivacyLinkWaitsForTheHoldAndTheCrossClosesTheGate) {
    ShellWorld s("gate_privacy");
    s.open(0);
    s.press("/Canvas/Privacy");
    EXPECT_TRUE(s.w->node("/Canvas/Policy")->activeSelf());
    s.press("/Canvas/Policy/More");
    s.press("/Canvas/Gate/Card/Close");
    EXPECT_FALSE(s.w->node("/Canvas/Gate")->activeSelf());
    s.w->seconds(4.0f);
    EXPECT_TRUE(s.w->platform().urls.empty());
    s.press("/Canvas/Policy/More");
    s.hold(kSpot, 3.05f);
    ASSERT_EQ(s.w->platform().urls.size(), 1u);
    EXPECT_EQ(s.w->platform().urls[0].rfind("https://", 0), 0u);
}

TEST(Gate, StartAgainRemovesTheScenesSaveAndOpensItAsMade) {
    ShellWorld s("gate_again");
    s.open(3);
    s.w->seconds(1.5f);
    s.w->drag(s.w->node("/Shelf/Spot0/StarBlock")->position(), {0.0f, -2.0f, 0.0f}, 12);
    s.w->seconds(1.0f);
    s.press("/Canvas/ToScenes");
    s.throughLoading();
    ASSERT_TRUE(std::filesystem::exists(s.saveFile("Sandbox")));
    s.press("/Canvas/Card3/Again");
    s.w->seconds(1.0f);
    EXPECT_TRUE(std::filesystem::exists(s.saveFile("Sandbox"))) << "a tap alone removes nothing";
    s.hold("/Canvas/Gate/Card/HoldSpot", 3.05f);
    EXPECT_FALSE(std::filesystem::exists(s.saveFile("Sandbox")));
    s.throughLoading();
    EXPECT_EQ(s.scene(), "Sandbox");
    s.w->seconds(2.0f);
    EXPECT_EQ(s.w->node("/Shelf/Spot0/StarBlock")->parent(), s.w->node("/Shelf/Spot0"));
}

}  // namespace
}  // namespace playset::test
