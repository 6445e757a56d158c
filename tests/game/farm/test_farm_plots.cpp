// Seed bags dropped on the plots as a child drops them: the plant each name grows, the bag sent
// home, the fruits ripening in turn, vegetables that sprout, grow, come out of the dirt and are
// carried to the cart.
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "game/props/FarmManager.h"
#include "game/props/FarmManager2.h"
#include "game/props/VegetableController.h"
#include "FarmWorld.h"

namespace playset {
namespace {

// One row of the table: the root nodes for the bag and the plot, and the name expected on the
// plot's point P1 afterwards. The strings are literals, so the pointers stay valid for as long as
// the test framework keeps the rows.
struct SeedCase {
    const char* seed;
    const char* plot;
    const char* plant;
};
// The test framework uses this to print a failing row as "AppleSeed on FruitPlot"; without it the
// report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const SeedCase& c) { return os << c.seed << " on " << c.plot; }

// The framework builds a new fixture for each row, so each seed meets an empty plot and no earlier
// plant takes the point it needs.
class SeedToPlant : public test::FarmTest, public ::testing::WithParamInterface<SeedCase> {
protected:
    void SetUp() override { open("farm_plots.json"); }
};

TEST_P(SeedToPlant, GrowsItsPlantOnTheMiddlePointAndTheBagGoesHome) {
    const SeedCase& c = GetParam();
    Node* bag = w->node(std::string("/") + c.seed);
    // Copied before sowing, because the bag itself is moved by the drag and the return is measured
    // against this spot.
    const Vec3 home = bag->position();
    sow(std::string("/") + c.seed, std::string("/") + c.plot);
    // The bag is home again, before the plant has grown, and can sow again at once.
    EXPECT_EQ(bag->parent(), nullptr);
    EXPECT_NEAR(bag->position().x, home.x, 1e-4f);
    EXPECT_NEAR(bag->position().y, home.y, 1e-4f);
    EXPECT_TRUE(bag->getComponent<Interactable>()->isAllowToDrag);
    // Long enough for a vegetable's sprout to be replaced, which takes half a second; before that
    // the point would still hold a child such as "CabbageSprout".
    w->seconds(1.0f);
    Node* point = w->node(std::string("/") + c.plot + "/P1");
    ASSERT_GE(point->childCount(), 1u);  // a carrot already pulled out lies beside its patch
    EXPECT_EQ(point->child(0)->name, c.plant);
}

// Names must match exactly, case included: "CherrySeed" grows a Cherry, while "cherryseed" and
// "OddSeed" fall back to Apple on the fruit plot and Cabbage on the vegetable plot. Those two bags
// are used on both plots, so the test name joins seed and plot to stay unique.
INSTANTIATE_TEST_SUITE_P(
    Seeds, SeedToPlant,
    ::testing::Values(SeedCase{"AppleSeed", "FruitPlot", "Apple"}, SeedCase{"CherrySeed", "FruitPlot", "Cherry"},
                      SeedCase{"CornSeed", "FruitPlot", "Corn"}, SeedCase{"WheatSeed", "FruitPlot", "Wheat"},
                      SeedCase{"OddSeed", "FruitPlot", "Apple"}, SeedCase{"cherryseed", "FruitPlot", "Apple"},
                      SeedCase{"CabbageSeed", "VegPlot", "Cabbage"}, SeedCase{"CarrotSeed", "VegPlot", "Carrot"},
                      SeedCase{"MoliSeed", "VegPlot", "Moli"}, SeedCase{"PumpkinSeed", "VegPlot", "Pumpkin"},
                      SeedCase{"LetuceSeed", "VegPlot", "Letuce"}, SeedCase{"TurnupSeed", "VegPlot", "Turnup"},
                      SeedCase{"OddSeed", "VegPlot", "Cabbage"}, SeedCase{"cherryseed", "VegPlot", "Cabbage"}),
    [](const auto& info) { return std::string(info.param.seed) + "_" + info.param.plot; });

class Plots : public test::FarmTest {
protected:
    void SetUp() override { open("farm_plots.json"); }
};

// The points are the plot's own children in child order, so index 2 is P2. Adding or reordering
// children in the scene changes where plants may appear.
TEST_F(Plots, ManagersTakeThePlotsChildrenAsPoints) {
    auto* fruit = w->node("/FruitPlot")->getComponent<FarmManager>();
    auto* veg = w->node("/VegPlot")->getComponent<FarmManager2>();
    EXPECT_EQ(fruit->length, 3);
    EXPECT_EQ(veg->length, 3);
    ASSERT_EQ(fruit->arrayOfPoints.size(), 3u);
    EXPECT_EQ(fruit->arrayOfPoints[2].get(), w->node("/FruitPlot/P2"));
}

// The plant and its fruits run on one clock: the plant reaches full size at 3 s while the fruits
// stay at zero, then each fruit takes half a second to grow.
TEST_F(Plots, FruitPlantGrowsInThreeSecondsThenItsFruitsRipenTwoSecondsApart) {
    Node* plant = sow("/AppleSeed", "/FruitPlot");
    Node* fruit[] = {plant->child(0), plant->child(1), plant->child(2)};
    // The tolerance allows for growth that has begun by the time sow returns; the fruits below
    // have not started, so they are compared with exactly zero.
    EXPECT_NEAR(plant->localScale().x, 0.0f, 0.02f);
    for (Node* f : fruit) EXPECT_EQ(f->localScale().x, 0.0f);
    // Halfway through the three seconds. The bounds are wide so that the test fixes the duration
    // and not the exact growth curve.
    w->seconds(1.5f);
    EXPECT_GT(plant->localScale().x, 0.2f);
    EXPECT_LT(plant->localScale().x, 1.0f);
    w->seconds(1.6f);  // 3.1 s
    EXPECT_FLOAT_EQ(plant->localScale().x, 1.0f);
    for (Node* f : fruit) EXPECT_EQ(f->localScale().x, 0.0f);
    // The first fruit grows from 4 s to 4.5 s, the next from 6 s, the last from 8 s.
    const struct {
        // Seconds since sowing, not since the previous step.
        float at;
        // One expected scale per fruit; -1 stands for still growing, strictly between 0 and 1. At
        // 6.2 s that reads: first ripe, second growing, third not begun.
        float scale[3];
    } steps[] = {{4.2f, {-1, 0, 0}}, {4.7f, {1, 0, 0}}, {6.2f, {1, -1, 0}}, {6.7f, {1, 1, 0}}, {8.7f, {1, 1, 1}}};
    // The clock continues from the 1.5 s and 1.6 s already waited, so the loop waits only the
    // differences: 1.1 s to reach 4.2, then 0.5 s to reach 4.7.
    float now = 3.1f;
    for (auto& s : steps) {
        w->seconds(s.at - now);
        now = s.at;
        for (int k = 0; k < 3; ++k) {
            const float got = fruit[k]->localScale().x;
            if (s.scale[k] < 0) {
                EXPECT_GT(got, 0.0f) << "fruit " << k << " at " << s.at;
                EXPECT_LT(got, 1.0f) << "fruit " << k << " at " << s.at;
            } else {
                EXPECT_NEAR(got, s.scale[k], 1e-4f) << "fruit " << k << " at " << s.at;
            }
        }
    }
}

TEST_F(Plots, EverySeedOnTheSamePlotGrowsANewPlantOnTheNextFreePoint) {
    sow("/CherrySeed", "/FruitPlot");
    w->drag(w->node("/CornSeed")->position(), w->node("/FruitPlot")->position(), 10);
    w->seconds(0.5f);
    int plants = 0;
    // Summed over all three points, so the result does not depend on which of them the manager
    // picks.
    for (const char* p : {"/FruitPlot/P0", "/FruitPlot/P1", "/FruitPlot/P2"}) plants += w->node(p)->childCount();
    EXPECT_EQ(plants, 2);
    EXPECT_EQ(w->node("/CornSeed")->parent(), nullptr);
}

TEST_F(Plots, VegetableSproutsThenTheGrownOneReplacesItAfterHalfASecondAndCanBeCarried) {
    Node* sprout = sow("/CabbageSeed", "/VegPlot");
    EXPECT_EQ(sprout->name, "CabbageSprout");
    Node* point = w->node("/VegPlot/P1");
    w->seconds(0.3f);
    // The count is one before and after the exchange: the sprout leaves as the grown vegetable
    // arrives, so the two never share the point at these moments.
    ASSERT_EQ(point->childCount(), 1u);
    EXPECT_EQ(point->child(0), sprout);
    w->seconds(0.3f);
    ASSERT_EQ(point->childCount(), 1u);
    // Looked up again, since the grown vegetable is a different node; the sprout pointer is not
    // used past the exchange.
    Node* cabbage = point->child(0);
    EXPECT_EQ(cabbage->name, "Cabbage");
    EXPECT_TRUE(cabbage->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_TRUE(cabbage->getComponent<BoxCollider2D>()->enabled());
    EXPECT_FLOAT_EQ(cabbage->localPosition().z, -0.1f);
    EXPECT_EQ(cabbage->getComponent<SpriteRenderer>()->sortingLayerName, "Default");
    // The log lines are matched as spelled, and each must appear once. They tell the branches
    // apart: a cabbage never logs "switchIn1", while the carrot test expects it once.
    for (const char* line : {"switchIn", "switchIn0", "switchInLASt", "Cabbage"}) EXPECT_EQ(logCount(line), 1) << line;
    EXPECT_EQ(logCount("switchIn1"), 0);

    dropAt("/VegPlot/P1/Cabbage", w->node("/Cart")->position());
    // A null parent would mean the cabbage lies loose in the scene, and the next line would
    // dereference it. The grandparent is compared because the cart holds things on child nodes.
    ASSERT_NE(cabbage->parent(), nullptr);
    EXPECT_EQ(cabbage->parent()->parent(), w->node("/Cart"));
}

TEST_F(Plots, CarrotComesOutOfTheDirtWhichFadesAndIsCarriedToTheCart) {
    sow("/CarrotSeed", "/VegPlot");
    EXPECT_EQ(logCount("switchIn1"), 1);
    Node* point = w->node("/VegPlot/P1");
    // The first child is not the patch from the start, so its name is awaited too. In this scene
    // "Carrot" is the patch and "CarrotRoot" the vegetable inside it.
    until([&] { return point->childCount() > 0 && point->child(0)->name == "Carrot"; });
    // Taken while the patch is still the first child; once pulled out, the carrot hangs on the
    // same point beside it.
    Node* patch = point->child(0);
    Node* carrot = patch->find("CarrotRoot");
    ASSERT_NE(carrot, nullptr);
    EXPECT_FALSE(carrot->getComponent<Interactable>()->isAllowToDrag);
    // The patch's animation pulls it out half a second later.
    until([&] { return carrot->parent() == point; }, 1.0f);
    EXPECT_TRUE(carrot->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_EQ(carrot->localScale(), Vec3(1.0f));
    // This pointer is good only while the patch lives. It is last read 0.5 s into the fade, before
    // the further 0.7 s after which the patch is gone.
    auto* dirt = patch->find("Dirt0")->getComponent<SpriteRenderer>();
    w->seconds(0.5f);
    EXPECT_GT(dirt->color.a, 0.0f);
    EXPECT_LT(dirt->color.a, 1.0f);
    w->seconds(0.7f);
    EXPECT_EQ(point->find("Carrot"), nullptr);  // the patch is gone after the fade
    EXPECT_EQ(carrot->parent(), point);

    dropAt("/VegPlot/P1/CarrotRoot", w->node("/Cart")->position());
    ASSERT_NE(carrot->parent(), nullptr);
    EXPECT_EQ(carrot->parent()->parent(), w->node("/Cart"));
}

TEST_F(Plots, OnlyAFewVegetablesAreKeptAndTheOldestGoesFirst) {
    // Held as Ref because the oldest pumpkin is destroyed during the test; a Ref to a destroyed
    // node tests false, where a plain pointer would dangle.
    std::vector<Ref<Node>> grown;
    for (int i = 0; i < 3; ++i) {
        sow("/PumpkinSeed", "/VegPlot");
        // Just past the half second a sprout needs, so the lookup below finds the grown pumpkin.
        w->seconds(0.6f);
        Node* pumpkin = w->node("/VegPlot/P1/Pumpkin");
        grown.emplace_back(pumpkin);
        // The child carries each one to the cart, which frees the point for the next seed.
        if (i < 2) dropAt("/VegPlot/P1/Pumpkin", w->node("/Cart")->position());
    }
    // Two are kept: growing the third removes the first, even though it already lies in the cart.
    EXPECT_FALSE(grown[0]) << "the oldest went";
    EXPECT_TRUE(grown[1]);
    EXPECT_TRUE(grown[2]);
}

TEST_F(Plots, VeggiesPictureChangesAtTheFirstTapOnly) {
    Node* veggie = w->node("/Veggie");
    auto* picture = veggie->getComponent<SpriteRenderer>();
    const auto before = picture->sprite;
    tapAt(veggie->position());
    const auto after = picture->sprite;
    EXPECT_NE(after, before);
    // The component is gone after the first tap, which is why a later tap has nothing left to
    // react to.
    EXPECT_EQ(veggie->getComponent<Veggies>(), nullptr);
    picture->sprite = before;  // a second tap must not change it again
    tapAt(veggie->position());
    EXPECT_EQ(picture->sprite, before);
}

}  // namespace
}  // namespace playset
