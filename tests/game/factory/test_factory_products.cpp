// The milk button, the fruit buttons and the juicer: presses that make or fill something.
#include <set>

#include "FactoryWorld.h"

namespace playset::test::factory {
namespace {

// Full names are used because the juicer's own furniture, such as JuiceTable and JuiceDrops, also
// stands at the top level with names that begin alike.
const std::set<std::string> kJuices = {"JuiceOrange", "JuiceRed", "JuiceYellow", "JuicePurple"};

// Looks only at top-level nodes and leaves out those already marked destroyed. The list is a copy,
// so a caller may destroy the nodes while walking through it.
std::vector<Node*> juicesIn(World& w) {
    std::vector<Node*> out;
    for (Node* r : w.engine().roots())
        if (kJuices.count(r->name) && !r->isDestroyed()) out.push_back(r);
    return out;
}

// --- milk button --------------------------------------------------------------------------------

TEST(FactoryMilkButton, DoesNothingWithoutAContainer) {
    auto w = line();
    w->frames(2);
    // Carry the only jar under the button away to the shelf.
    w->drag(w->node("/MilkPlace/MilkPoint/JarA")->position(), w->node("/Shelf")->position() + Vec3(1.0f, 0.6f, 0.0f));
    w->seconds(0.5f);
    // Ends the test if the jar is still there, since everything below depends on an empty place
    // under the button.
    ASSERT_EQ(w->node("/MilkPlace/MilkPoint")->childCount(), 0u);
    const auto before = w->audio().played.size();

    press(*w, "/MilkBtn");
    w->frames(5);
    EXPECT_EQ(w->audio().played.size(), before) << "no sound";
    EXPECT_FALSE(emitting(*w, "/MilkDrops")) << "no milk";
    EXPECT_TRUE(boxOn(*w, "/MilkBtn")) << "still ready";
}

TEST(FactoryMilkButton, FillsTheContainerUnderItAndLocksItMeanwhile) {
    auto w = line();
    w->frames(2);
    Node* milk = w->node("/MilkPlace/MilkPoint/JarA/Milk");
    press(*w, "/MilkBtn");
    EXPECT_EQ(plays(*w, "milk.ogg"), 1);
    EXPECT_TRUE(emitting(*w, "/MilkDrops"));
    EXPECT_FALSE(boxOn(*w, "/MilkBtn"));
    EXPECT_FALSE(draggable(*w, "/MilkPlace/MilkPoint/JarA"));

    // One second is partway through the fill, so the milk must be between its low start and full
    // height, and the attempt to grab the jar comes while it is locked.
    w->seconds(1.0f);
    EXPECT_GT(milk->localScale().y, 0.02f);
    EXPECT_LT(milk->localScale().y, 1.0f);
    // A child trying to grab the jar while it fills gets nothing.
    w->drag(w->node("/MilkPlace/MilkPoint/JarA")->position(), Vec3(-6.0f, -1.9f, 0.0f), 4);
    EXPECT_EQ(w->node("/MilkPlace/MilkPoint")->childCount(), 1u);

    // Together with the first second this passes the end of the fill. The milk is then at full
    // scale, drops and sound have stopped, and both jar and button are free again.
    w->seconds(1.2f);
    EXPECT_NEAR(milk->localScale().y, 1.0f, 1e-6f);
    EXPECT_FALSE(emitting(*w, "/MilkDrops"));
    EXPECT_FALSE(w->node("/MilkBtn")->getComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(draggable(*w, "/MilkPlace/MilkPoint/JarA"));
    EXPECT_TRUE(boxOn(*w, "/MilkBtn"));
}

// --- fruit buttons ------------------------------------------------------------------------------

struct FruitCase {
    const char* label;
    // Pressed in this order in a single world, each after the press has gone back up, so a later
    // entry finds the earlier product on the plate.
    std::vector<const char*> presses;  // fruit buttons pressed one after the other
    const char* product;               // the name of what lies on the plate in the end
};
void PrintTo(const FruitCase& c, std::ostream* os) { *os << c.label; }

class FactoryFruitButtons : public ::testing::TestWithParam<FruitCase> {};

TEST_P(FactoryFruitButtons, LeaveExactlyTheLastProductOnThePlate) {
    const FruitCase& c = GetParam();
    auto w = line();
    w->frames(2);
    Node* place = w->node("/FruitPlate/FruitPoint");
    Node* pressNode = w->node("/FruitPress");
    const char* buttons[] = {"/Fruit1", "/Fruit2", "/Fruit3", "/Fruit4"};
    for (const char* b : c.presses) {
        // Null on the first press, when the plate is empty. Later it is the product that has to be
        // held, kept until the press is down and then replaced.
        Node* previous = place->child(0);
        press(*w, b);
        for (const char* other : buttons) EXPECT_FALSE(boxOn(*w, other)) << other << " waits while the press works";
        if (previous) { EXPECT_FALSE(previous->getComponent<Interactable>()->isAllowToDrag) << "the old product is held"; }
        // At 0.3 seconds the press is still on its way down from 0.27 to full scale, so the plate
        // must be unchanged. At 0.6 it is down and the swap has happened.
        w->seconds(0.3f);
        EXPECT_GT(pressNode->localScale().y, 0.27f) << "the press comes down";
        EXPECT_EQ(place->child(0), previous) << "nothing changes before the press is down";
        w->seconds(0.3f);
        // The lines below use the child directly, so an empty plate has to stop the test here.
        ASSERT_EQ(place->childCount(), 1u) << "one product at a time";
        // Comparing nodes and not names matters for the same button pressed twice, where old and
        // new are both called Grapes.
        EXPECT_NE(place->child(0), previous);
        EXPECT_NEAR(place->child(0)->localPosition().x, 0.0f, 1e-6f);
        EXPECT_NEAR(place->child(0)->localPosition().y, 0.0f, 1e-6f);
        EXPECT_NEAR(pressNode->localScale().y, 1.0f, 1e-6f);
        // Now 2.6 seconds after the press: down by 0.6 and then held for two seconds, so the
        // buttons are still off. The last 0.6 covers the way up, after which all four answer
        // again.
        w->seconds(2.0f);
        EXPECT_FALSE(boxOn(*w, "/Fruit1")) << "the press goes up only after two seconds";
        w->seconds(0.6f);
        EXPECT_NEAR(pressNode->localScale().y, 0.27f, 1e-6f);
        for (const char* other : buttons) EXPECT_TRUE(boxOn(*w, other));
    }
    ASSERT_EQ(place->childCount(), 1u);
    EXPECT_EQ(place->child(0)->name, c.product);
    EXPECT_EQ(place->child(0)->tag, "Fruit");
    EXPECT_TRUE(place->child(0)->getComponent<Interactable>()->isAllowToDrag) << "a fresh product can be carried off";
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryFruitButtons,
                         ::testing::Values(FruitCase{"OnePress", {"/Fruit1"}, "Strawberry"},
                                           FruitCase{"ReplacesTheProduct", {"/Fruit1", "/Fruit3"}, "Orange"},
                                           FruitCase{"SameButtonTwice", {"/Fruit4", "/Fruit4"}, "Grapes"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FactoryFruitButtons, AProductCarriedAwayStaysWhenTheNextIsMade) {
    auto w = line();
    w->frames(2);
    press(*w, "/Fruit2");
    w->seconds(3.2f);
    Node* banana = w->node("/FruitPlate/FruitPoint")->child(0);
    ASSERT_TRUE(banana);
    // The banana is put down on the floor, away from the plate, so the next product finds nothing
    // to replace.
    w->drag(banana->position(), Vec3(-2.0f, -3.6f, 0.0f));
    w->seconds(1.0f);
    ASSERT_EQ(w->node("/FruitPlate/FruitPoint")->childCount(), 0u);
    press(*w, "/Fruit1");
    // Enough for the press to come down and make the strawberry, the moment at which an old
    // product would be removed.
    w->seconds(0.7f);
    EXPECT_FALSE(banana->isDestroyed()) << "only what lies on the plate is replaced";
    EXPECT_EQ(w->node("/FruitPlate/FruitPoint")->child(0)->name, "Strawberry");
}

// --- juicer -------------------------------------------------------------------------------------

TEST(FactoryJuicer, SendsOutAJuiceTwoSecondsAfterThePress) {
    auto w = line();
    w->frames(2);
    auto juices = [&] { return juicesIn(*w).size(); };
    auto* table = w->node("/JuiceTable")->getComponent<BoxCollider2D>();
    press(*w, "/JuicerBtn");
    EXPECT_EQ(plays(*w, "juicer.ogg"), 1);
    EXPECT_FALSE(boxOn(*w, "/JuicerBtn"));
    // While the juicer works its guard box is on and the table is a trigger. Both must be back as
    // they were once the juice has arrived.
    EXPECT_TRUE(boxOn(*w, "/JuicerGuard"));
    EXPECT_TRUE(table->isTrigger);
    // The two reads lie on either side of the two-second mark: nothing at 1.9, one juice at 2.1.
    // Exactly one also shows that the press in between was refused.
    w->seconds(1.9f);
    EXPECT_EQ(juices(), 0u) << "the juice takes two seconds";
    EXPECT_FALSE(emitting(*w, "/JuiceDrops"));
    press(*w, "/JuicerBtn");  // refused while busy

    w->seconds(0.2f);
    ASSERT_EQ(juices(), 1u);
    EXPECT_TRUE(emitting(*w, "/JuiceDrops"));
    Node* juice = juicesIn(*w).front();
    // At this point the juice is on its way from x = 1.11 to 2.14. The small margin accepts one
    // that has not left its start, while the upper limit rejects one that has already arrived.
    EXPECT_GT(juice->position().x, 1.11f - 1e-4f);
    EXPECT_LT(juice->position().x, 2.14f);
    EXPECT_FALSE(boxOn(*w, "/JuicerBtn"));

    w->seconds(1.0f);
    EXPECT_NEAR(juice->position().x, 2.14f, 1e-5f);
    EXPECT_NEAR(juice->position().y, -2.07f, 1e-5f);
    EXPECT_TRUE(boxOn(*w, "/JuicerBtn"));
    EXPECT_FALSE(boxOn(*w, "/JuicerGuard"));
    EXPECT_FALSE(table->isTrigger);
}

TEST(FactoryJuicer, PicksEachOfItsFourJuicesOverManyPresses) {
    auto w = line();
    w->frames(2);
    std::set<std::string> seen;
    // The pick varies, so the loop goes on until all four kinds have been seen, or gives up after
    // 24 presses. If each kind were equally likely every time, missing one in 24 presses would
    // happen about 0.4 percent of the time.
    for (int i = 0; i < 24 && seen.size() < 4; ++i) {
        press(*w, "/JuicerBtn");
        // Covers the two-second wait and the pour, so the button is ready for the next round.
        w->seconds(3.1f);
        for (Node* juice : juicesIn(*w)) {
            seen.insert(juice->name);
            // Each juice is cleared away once noted, so the next round finds only its own.
            w->engine().destroy(juice);
        }
        w->frames(1);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"JuiceOrange", "JuiceRed", "JuiceYellow", "JuicePurple"}));
}

}  // namespace
}  // namespace playset::test::factory
