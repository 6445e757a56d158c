// Cones: the cream rising in the holder, the sparkle that invites a press, and the sauce topping
// at the filling place.
#include "FactoryWorld.h"

#include "engine/anim/Animator.h"
#include "game/activities/CheckingGotChildOrNot.h"
#include "game/activities/IceCreamPouring.h"

namespace playset::test::factory {
namespace {

// Both tables run in the same order, so index i names a button and the picture its cream must
// show: 1 is the strawberry button and cream_strawberry.svg. A flavour added to one needs its
// partner at the same place in the other.
const char* kButtons[] = {"/Creams/Vanilla/IceCreamBtn", "/Creams/Strawberry/IceCreamBtn", "/Creams/Chocolate/IceCreamBtn"};
const char* kFlavourArt[] = {"factory/cream_vanilla.svg", "factory/cream_strawberry.svg", "factory/cream_chocolate.svg"};

// Carries a cone from the shelf into the holder under the ice-cream buttons.
Node* coneIntoHolder(World& w, const char* shelfSpot = "/Shelf/Spot2") {
    // The spot must still hold its cone, as its first child is taken without a check. The half
    // second after the drag lets the drop settle before the parent is compared. That comparison
    // does not end the test, so a caller goes on with the cone even if it missed the holder.
    Node* cone = w.node(shelfSpot)->child(0);
    w.drag(cone->position(), w.node("/ConeHolderArea/ConeHolder")->position());
    w.seconds(0.5f);
    EXPECT_EQ(cone->parent(), w.node("/ConeHolderArea/ConeHolder"));
    return cone;
}

// Relies on the order of the cone's children: the cream picture is child 0, and child 1 carries a
// box of its own. The reference is to the live component, so later reads of its size follow the
// rise.
SpriteRenderer& creamOf(Node* cone) { return *cone->child(0)->getComponent<SpriteRenderer>(); }

void expectRiseFinished(float height) {
    // The rise stops at the first 0.03 step that is not below 0.6, about 0.63 from an empty cone.
    EXPECT_GE(static_cast<double>(height), 0.6);
    // Taking one step off must fall below 0.6 again, which proves the rise took no step too many.
    // On paper twenty steps of 0.03 make exactly 0.6, but the expected 0.63 means the float sum is
    // still just short there and a twenty-first step follows.
    EXPECT_LT(static_cast<double>(height - 0.03f), 0.6);
    EXPECT_NEAR(height, 0.63f, 1e-4f);
}

TEST(FactoryCream, ButtonDoesNothingWithAnEmptyHolder) {
    auto w = line();
    w->frames(2);
    // The count covers every sound, so a refused press that plays anything at all fails here, not
    // just one that plays the cream's.
    const auto before = w->audio().played.size();
    press(*w, kButtons[0]);
    w->frames(3);
    EXPECT_EQ(w->audio().played.size(), before);
    for (const char* b : kButtons) EXPECT_TRUE(boxOn(*w, b));
}

TEST(FactoryCream, RisesInTheConeWhileEveryButtonWaits) {
    auto w = line();
    w->frames(2);
    Node* cone = coneIntoHolder(*w);
    SpriteRenderer& cream = creamOf(cone);

    press(*w, kButtons[1]);
    EXPECT_EQ(cream.sprite->path, kFlavourArt[1]);
    EXPECT_EQ(plays(*w, "cream.ogg"), 1);
    EXPECT_FALSE(draggable(*w, cone->path())) << "the cone stays put while it fills";
    // The cone's second child has its box on as soon as the press is taken, while the cone itself
    // cannot be dragged.
    EXPECT_TRUE(cone->child(1)->getComponent<BoxCollider2D>()->enabled());
    // Six frames land inside the rise, so the height must lie strictly between empty and 0.6. The
    // refusals below only mean something while that holds.
    w->frames(6);
    EXPECT_GT(cream.size.y, 0.0f);
    EXPECT_LT(cream.size.y, 0.6f);
    EXPECT_NEAR(cream.size.x, 0.9f, 1e-6f) << "only the height changes";
    for (const char* b : kButtons) EXPECT_FALSE(boxOn(*w, b)) << b;
    EXPECT_FALSE(boxOn(*w, "/PourBtn"));
    // Chocolate is pressed while the boxes are off. Had it been taken, the picture would have
    // changed from strawberry.
    press(*w, kButtons[2]);  // refused mid-rise
    EXPECT_EQ(cream.sprite->path, kFlavourArt[1]);

    w->seconds(0.5f);
    expectRiseFinished(cream.size.y);
    EXPECT_TRUE(draggable(*w, cone->path()));
    for (const char* b : kButtons) EXPECT_TRUE(boxOn(*w, b));
    // The finished height is kept and compared exactly half a second later, so even one late step
    // of 0.03 would show.
    const float done = cream.size.y;
    w->seconds(0.5f);
    EXPECT_EQ(cream.size.y, done) << "the rise has ended";
}

struct RestartCase {
    const char* label;
    // Indices into kButtons and kFlavourArt: {0, 2} is vanilla and then chocolate, {1, 1} is
    // strawberry twice.
    int first, second;  // flavour buttons pressed one after the other
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.label; }

class FactoryCreamRestart : public ::testing::TestWithParam<RestartCase> {};

TEST_P(FactoryCreamRestart, AnotherPressStartsOverFromEmptyWithThatFlavour) {
    const RestartCase& c = GetParam();
    auto w = line();
    w->frames(2);
    Node* cone = coneIntoHolder(*w);
    SpriteRenderer& cream = creamOf(cone);
    press(*w, kButtons[c.first]);
    // The first rise must be over before the second press, because the buttons refuse presses
    // while the cream is rising.
    w->seconds(0.6f);
    expectRiseFinished(cream.size.y);

    press(*w, kButtons[c.second]);
    EXPECT_EQ(cream.sprite->path, kFlavourArt[c.second]);
    // A rise that carried on from the first cream would stand at 0.63 or more. The limit of 0.1
    // leaves room for up to three steps of 0.03 from empty, 0.09 in all.
    EXPECT_LT(cream.size.y, 0.1f) << "starts again from empty";
    w->seconds(0.6f);
    expectRiseFinished(cream.size.y);
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryCreamRestart,
                         ::testing::Values(RestartCase{"OtherFlavour", 0, 2}, RestartCase{"SameFlavour", 1, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the watcher's sparkle ----------------------------------------------------------------------

TEST(FactoryConeWatcher, SparklesExactlyWhileACONEStandsInTheHolder) {
    auto w = line();
    w->frames(3);
    Node* holder = w->node("/ConeHolderArea/ConeHolder");
    EXPECT_FALSE(emitting(*w, "/Creams/Sparkle"));
    EXPECT_FALSE(holder->getComponent<CheckingGotChildOrNot>()->chek);

    Node* cone = w->node("/Shelf/Spot2")->child(0);
    w->drag(cone->position(), holder->position());
    int guard = 0;
    // Steps one frame at a time so that a sparkle starting before the cone is in the holder is
    // caught. The guard ends the wait after 30 frames if the cone never arrives, and the assertion
    // below then stops the test.
    while (holder->childCount() == 0 && guard++ < 30) {
        EXPECT_FALSE(emitting(*w, "/Creams/Sparkle"));
        w->frames(1);
    }
    ASSERT_EQ(holder->childCount(), 1u);
    // One more frame gives the watcher a turn after the cone has become the holder's child. The
    // same allowance is made after the lift below.
    w->frames(1);
    EXPECT_TRUE(emitting(*w, "/Creams/Sparkle")) << "starts with the cone's arrival";
    EXPECT_TRUE(holder->getComponent<CheckingGotChildOrNot>()->chek);
    w->seconds(1.0f);
    EXPECT_TRUE(emitting(*w, "/Creams/Sparkle"));

    // Lift the cone: the holder is empty from the pick on.
    w->touchDownAt(cone->position());
    w->frames(1);
    ASSERT_EQ(holder->childCount(), 0u);
    w->frames(1);
    EXPECT_FALSE(emitting(*w, "/Creams/Sparkle")) << "stops as soon as the holder is empty";
    EXPECT_FALSE(holder->getComponent<CheckingGotChildOrNot>()->chek);
    w->touchMoveTo(w->node("/Shelf/Spot2")->position());
    w->frames(2);
    w->touchUp();
    w->seconds(0.5f);
    // Setting the cone down on the shelf must not start the sparkle again, since the holder is
    // still empty.
    EXPECT_FALSE(emitting(*w, "/Creams/Sparkle"));
}

// --- pouring ------------------------------------------------------------------------------------

TEST(FactoryPouring, ButtonWithoutAConeStaysReady) {
    auto w = line();
    w->frames(2);
    press(*w, "/PourBtn");
    w->frames(2);
    EXPECT_EQ(plays(*w, "ketchup.ogg"), 0);
    EXPECT_TRUE(boxOn(*w, "/PourBtn"));
    EXPECT_FALSE(emitting(*w, "/SauceDrops"));
}

TEST(FactoryPouring, ButtonActsOnlyUnderItsOwnName) {
    auto w = line();
    w->frames(2);
    Node* cone = coneIntoHolder(*w);
    w->drag(cone->position(), w->node("/FillingArea/FillingCream")->position());
    w->seconds(0.5f);
    ASSERT_EQ(cone->parent(), w->node("/FillingArea/FillingCream"));
    // The cone already stands at the filling place, so pointing SecondObjects at another node is
    // the one thing here that keeps the press from working.
    w->node("/PourBtn")->getComponent<IceCreamPouring>()->SecondObjects = w->node("/Ketchup");
    press(*w, "/PourBtn");
    w->seconds(0.6f);
    EXPECT_EQ(plays(*w, "ketchup.ogg"), 0);
    EXPECT_TRUE(boxOn(*w, "/PourBtn"));
    // No ice-cream button was pressed, so the cream is empty from the start, and any height would
    // come from the refused pour.
    EXPECT_EQ(creamOf(cone).size.y, 0.0f);
}

TEST(FactoryPouring, ConeArrivesEmptyIsToppedAndCanBeCarriedOff) {
    auto w = line();
    w->frames(2);
    Node* cone = coneIntoHolder(*w);
    SpriteRenderer& cream = creamOf(cone);
    press(*w, kButtons[0]);
    w->seconds(0.6f);
    expectRiseFinished(cream.size.y);
    auto& pouring = *w->node("/PourBtn")->getComponent<IceCreamPouring>();
    Node* filling = w->node("/FillingArea/FillingCream");

    // Carry it over: the cream shows until the cone arrives, then the cone is empty.
    w->touchDownAt(cone->position());
    w->frames(1);
    for (int i = 1; i <= 6; ++i) {
        // The cone's position is read afresh at each step, so the fraction applies to the distance
        // still left: a sixth of it first, then two sixths of the remainder. At i = 6 the fraction
        // is 1, which puts the finger exactly on the filling place.
        w->touchMoveTo(cone->position() + (filling->position() - cone->position()) * (static_cast<float>(i) / 6.0f));
        w->frames(1);
    }
    EXPECT_NEAR(cream.size.y, 0.63f, 1e-4f) << "still full while carried";
    w->touchUp();
    // A short wait first shows that the cream is gone on arrival. The further 0.4 seconds show
    // that it does not come back by itself.
    w->seconds(0.1f);
    ASSERT_EQ(cone->parent(), filling);
    EXPECT_EQ(cream.size.y, 0.0f) << "an arriving cone is shown empty";
    EXPECT_TRUE(pouring.stop);
    w->seconds(0.4f);
    EXPECT_EQ(cream.size.y, 0.0f);

    press(*w, "/PourBtn");
    EXPECT_EQ(plays(*w, "ketchup.ogg"), 1);
    EXPECT_EQ(cream.sprite->path, "factory/cream_sauce.svg");
    EXPECT_TRUE(emitting(*w, "/SauceDrops"));
    EXPECT_FALSE(boxOn(*w, "/PourBtn"));
    EXPECT_TRUE(cone->getComponent<Animator>()->enabled()) << "the cone plays its filling";
    w->seconds(0.6f);
    EXPECT_FALSE(cone->getComponent<Animator>()->enabled());
    EXPECT_TRUE(draggable(*w, cone->path()));
    // The sauce reaches 0.6, not the 0.63 of an ice-cream rise, so this height can only come from
    // the filling animation.
    EXPECT_NEAR(cream.size.y, 0.6f, 1e-4f) << "the filling animation grows the sauce cream";

    press(*w, "/PourBtn");  // used up until the next cream is made
    EXPECT_EQ(plays(*w, "ketchup.ogg"), 1);

    // Away and back again: the returning cone is collapsed once more.
    w->seconds(0.2f);
    w->drag(cone->position(), w->node("/Shelf/Spot2")->position());
    w->seconds(0.5f);
    // The flag follows the filling place: set while the cone stands there, cleared once it is
    // carried away, set again on its return. The sauce keeps its height on the shelf and is lost
    // only on that return.
    EXPECT_FALSE(pouring.stop);
    EXPECT_NEAR(cream.size.y, 0.6f, 1e-4f);
    w->drag(cone->position(), filling->position());
    w->seconds(0.5f);
    ASSERT_EQ(cone->parent(), filling);
    EXPECT_TRUE(pouring.stop);
    EXPECT_EQ(cream.size.y, 0.0f);
}

TEST(FactoryPouring, ANewCreamReadiesThePourButtonAgain) {
    auto w = line();
    w->frames(2);
    Node* cone = coneIntoHolder(*w);
    press(*w, kButtons[0]);
    w->seconds(0.6f);
    w->drag(cone->position(), w->node("/FillingArea/FillingCream")->position());
    w->seconds(0.5f);
    press(*w, "/PourBtn");
    w->seconds(0.6f);
    // The pour button must really be used up at this point, or finding it on at the end would
    // prove nothing.
    ASSERT_FALSE(boxOn(*w, "/PourBtn"));

    // The first cone still stands at the filling place, so a second one is taken from another spot
    // for the free holder.
    Node* second = coneIntoHolder(*w, "/Shelf/Spot3");
    press(*w, kButtons[2]);
    w->seconds(0.6f);
    EXPECT_TRUE(boxOn(*w, "/PourBtn")) << "the ice-cream buttons switch the pour button on with theirs";
    (void)second;
}

}  // namespace
}  // namespace playset::test::factory
