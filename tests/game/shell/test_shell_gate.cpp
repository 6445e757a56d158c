// The grown-up's gate: nothing leaves the game, and no scene starts again, unless the marked
// spot is held still for three seconds. A child's taps and swipes never get through.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "game/shell/GrownUpGate.h"
#include "game/shell/ShellWorld.h"

namespace playset::test {
namespace {

// Puts touches on the gate and judges them by what gets through: a URL recorded by the platform,
// or a scene's save removed from disk. The first suite opens the gate from the menu's Rate button
// and replays a table of touches, of which one row passes. A single test follows the privacy link,
// with the gate closed once and then held. The last suite moves a toy in a play scene, leaves so
// that the scene is saved, and starts it again from its selection card.
const char* kSpot = "/Canvas/Gate/Card/HoldSpot";

// `touch` runs with the gate already open, and `passes` tells whether a URL must have been opened
// by the time it returns.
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
         // Together the presses last 4 s, more than the hold needs, so this row fails if progress
         // survives a release. Each press has to start from zero.
         s.hold(kSpot, 2.0f);
         s.hold(kSpot, 2.0f);
     },
     false},
    {"PressedThenSlidOff",
     [](ShellWorld& s) {
         // The rectangle holds its corner in x and y, its width in z and its height in w, so the
         // touch lands in the middle of the spot.
         const Vec4 r = s.w->node(kSpot)->getComponent<Button>()->screenRect();
         s.w->touchDown(Vec2(r.x + r.z / 2, r.y + r.w / 2));
         s.w->seconds(0.5f);
         s.w->touchMove(Vec2(r.x - 200.0f, r.y));
         // The finger is down for 3.5 s in all but on the spot for only 0.5 s. Counting the length
         // of the press alone would let this through.
         s.w->seconds(3.0f);
         s.w->touchUp();
         s.w->frames(1);
     },
     false},
    {"RandomTouches",
     [](ShellWorld& s) {
         // A child's hand all over the screen: taps, presses and swipes in any place.
         std::mt19937 rng(7);
         // A touch waits twice, each time for less than 0.9 s, so it stays under 1.8 s and cannot
         // add up to a full hold wherever it lands. The fixed seed repeats the same touches on
         // each run.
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
    // Stops here if the gate is not open. Otherwise the rows that expect no URL would pass without
    // testing anything.
    ASSERT_TRUE(s.w->node("/Canvas/Gate")->activeSelf());
    GetParam().touch(s);
    const bool opened = !s.w->platform().urls.empty();
    EXPECT_EQ(opened, GetParam().passes) << (opened ? s.w->platform().urls.front() : "");
    if (GetParam().passes) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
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
    // Longer than the hold itself, so a timer left running behind the closed gate would show up as
    // an opened link.
    s.w->seconds(4.0f);
    EXPECT_TRUE(s.w->platform().urls.empty());
    s.press("/Canvas/Policy/More");
    s.hold(kSpot, 3.05f);
    // Exactly one link for one hold. The assertion also guards the index on the next line.
    ASSERT_EQ(s.w->platform().urls.size(), 1u);
    EXPECT_EQ(s.w->platform().urls[0].rfind("https://", 0), 0u);
}

// Every play scene's card has its round "start again" button behind the gate.
struct AgainCase {
    const char* label;
    int card;            // the build index on the card
    const char* scene;   // the scene's name, which names its save file
    const char* toy;     // something the child moves before leaving
    Vec3 shift;          // where the finger carries it, from where it stands
};
std::ostream& operator<<(std::ostream& o, const AgainCase& c) { return o << c.label; }

class StartAgain : public ::testing::TestWithParam<AgainCase> {};

TEST_P(StartAgain, RemovesTheScenesSaveAndOpensItAsMade) {
    const AgainCase& c = GetParam();
    ShellWorld s(std::string("gate_again_") + c.label);
    s.open(c.card);
    s.w->seconds(1.5f);
    Node* toy = s.w->node(c.toy);
    // Read once the scene has settled. It is the reference both for the toy having moved and for
    // it being back at the end.
    const Vec3 made = toy->position();
    s.w->node("/Main Camera")->setPosition(Vec3(made.x, 0.0f, -10.0f));  // the child looks there first
    s.w->frames(2);
    Node* madeParent = toy->parent();
    s.w->drag(made, made + c.shift, 12);
    s.w->seconds(1.0f);
    // Either sign is enough, since a toy dropped into a holder may change its parent without
    // ending far away.
    EXPECT_TRUE(glm::distance(toy->position(), made) > 0.1f || toy->parent() != madeParent) << "the toy was moved";
    s.press("/Canvas/ToScenes");
    s.throughLoading();
    ASSERT_EQ(s.scene(), "1.SelectionScene");
    // Proves that leaving wrote the save. Without it, finding no file after the hold would say
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(s.saveFile(c.scene)));
    const std::string again = "/Canvas/Card" + std::to_string(c.card) + "/Again";
    s.press(again);
    s.w->seconds(1.0f);
    EXPECT_TRUE(std::filesystem::exists(s.saveFile(c.scene))) << "a tap alone removes nothing";
    s.hold("/Canvas/Gate/Card/HoldSpot", 3.05f);
    // Checked before the loading screen runs, so the file has to go with the hold and not with the
    // scene's later opening.
    EXPECT_FALSE(std::filesystem::exists(s.saveFile(c.scene)));
    s.throughLoading();
    EXPECT_EQ(s.scene(), c.scene);
    s.w->seconds(2.0f);
    // Looked up again because `toy` belongs to the earlier load of the scene.
    Node* fresh = s.w->node(c.toy);
    EXPECT_NEAR(glm::distance(fresh->position(), made), 0.0f, 1e-3f) << "back where the scene has it";
}

// The build indices step from 6 to 8 because 7 is the loading screen, which has no card.
INSTANTIATE_TEST_SUITE_P(
    Cards, StartAgain,
    ::testing::Values(
        AgainCase{"Factory", 2, "Factory", "/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1", {-1.5f, -1.0f, 0.0f}},
        AgainCase{"Sandbox", 3, "Sandbox", "/Shelf/Spot0/StarBlock", {1.35f, -4.02f, 0.0f}},
        AgainCase{"DressUp", 4, "DressUp", "/Bunny", {1.5f, 0.0f, 0.0f}},
        AgainCase{"House", 5, "House", "/Apple", {1.5f, 0.0f, 0.0f}},
        AgainCase{"Farm", 6, "Farm", "/EggBasket/Egg0", {1.5f, 0.5f, 0.0f}},
        AgainCase{"Playground", 8, "Playground", "/Pen", {1.5f, 0.0f, 0.0f}},
        AgainCase{"Shop", 9, "Shop", "/ShelfMiddle/Spot0/Apple", {1.5f, -1.0f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace playset::test
