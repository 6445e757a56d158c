// The factory hall as a child plays it: what is let go stays in sight and within reach, what
// the machines make can be carried off and put away without piling up, and the levers are easy
// to pull and to push back.
#include <filesystem>
#include <set>

#include "FactoryWorld.h"

#include "game/activities/StationProducts.h"
#include "game/input/ItemMover.h"

namespace playset::test::factory {
namespace {

std::unique_ptr<World> hall() {
    auto w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "factory.json");
    w->frames(2);
    return w;
}

Bounds pictureOf(Node* n) { return n->getComponent<SpriteRenderer>()->bounds(); }
float floorLine(World& w) { return w.node("/Ground")->position().y; }

std::vector<Node*> rootsNamed(World& w, const std::set<std::string>& names) {
    std::vector<Node*> out;
    for (Node* r : w.engine().roots())
        if (names.count(r->name) && !r->isDestroyed()) out.push_back(r);
    return out;
}
const std::set<std::string> kJuices = {"JuiceOrange", "JuiceRed", "JuiceYellow", "JuicePurple"};
// Every juice glass in the scene, wherever it stands (on the table, the floor or a shelf spot).
int juiceCount(World& w) {
    int n = 0;
    std::function<void(Node*)> walk = [&](Node* node) {
        if (kJuices.count(node->name)) ++n;
        for (std::size_t i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    for (Node* r : w.engine().roots()) walk(r);
    return n;
}

Node* juiceAt(World& w, Vec2 at) {
    for (Node* r : rootsNamed(w, kJuices))
        if (glm::distance(Vec2(r->position()), at) < 0.05f) return r;
    return nullptr;
}

const Vec2 kServed(2.14f, -2.07f);  // where the juicer puts its glass on the table

void makeJuice(World& w) {
    press(w, "/JuicerBtn");
    w.seconds(3.1f);
}

// --- what is let go ------------------------------------------------------------------------------

TEST(FactoryFloor, TheFloorArtEndsAtTheLineThingsStandOn) {
    auto w = hall();
    EXPECT_NEAR(pictureOf(w->node("/Ground/GroundArt")).max().y, floorLine(*w), 1e-3f);
    // Its collider reaches past both ends of the hall, so nothing at an end misses the floor.
    auto* box = w->node("/Ground")->getComponent<BoxCollider2D>();
    const Bounds bg = pictureOf(w->node("/Background"));
    EXPECT_LT(box->bounds().min().x, bg.min().x - 1.0f);
    EXPECT_GT(box->bounds().max().x, bg.max().x + 1.0f);
}

TEST(FactoryFloor, AConeLetGoInTheAirStandsOnTheFloorLine) {
    auto w = hall();
    Node* cone = w->node("/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1");
    w->drag(cone->position(), {3.6f, 0.5f, 0});
    w->seconds(1.0f);
    EXPECT_EQ(cone->parent(), nullptr);
    EXPECT_NEAR(pictureOf(cone).min().y, floorLine(*w), 1e-3f) << "neither sunk through the line nor floating";
}

TEST(FactoryFloor, AConeLetGoAtTheBottomEdgeStaysWholeOnTheScreen) {
    auto w = hall();
    Node* cone = w->node("/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1");
    w->touchDownAt(cone->position());
    w->frames(1);
    w->touchMove({450, 0});  // the finger slides off the bottom of the screen
    w->frames(1);
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_EQ(cone->parent(), nullptr);
    EXPECT_LT(cone->position().y, floorLine(*w)) << "it lies in the floor strip, where it was let go";
    EXPECT_GE(pictureOf(cone).min().y, -5.0f - 1e-3f) << "and not half under the screen's edge";
}

TEST(FactoryFloor, AGlassLetGoAboveTheTableStandsOnItLikeAServedOne) {
    auto w = hall();
    makeJuice(*w);
    Node* glass = juiceAt(*w, kServed);
    ASSERT_TRUE(glass);
    const float servedBottom = pictureOf(glass).min().y;
    w->drag(glass->position(), {2.6f, -1.2f, 0});
    w->seconds(1.0f);
    EXPECT_NEAR(glass->position().x, 2.6f, 1e-3f);
    EXPECT_NEAR(pictureOf(glass).min().y, servedBottom, 1e-3f);
}

// --- what the machines make ----------------------------------------------------------------------

TEST(FactoryProducts, AGlassCarriedToTheShelfStaysThereWhileOnlyAFewOthersPileUp) {
    auto w = hall();
    makeJuice(*w);
    Node* kept = juiceAt(*w, kServed);
    ASSERT_TRUE(kept);
    w->drag(kept->position(), w->node("/JuiceShelf/JuiceSpot2")->position() + Vec3(0.1f, 0.1f, 0));
    w->seconds(0.5f);
    ASSERT_EQ(kept->parent(), w->node("/JuiceShelf/JuiceSpot2"));
    Ref<Node> keptRef(kept);

    // A child who keeps pressing: every glass is made, and the one left on the table each time
    // makes room for the next instead of piling up on the same spot.
    auto& keeper = *w->node("/JuicerBtn")->getComponent<StationProducts>();
    for (int i = 0; i < 40; ++i) {
        makeJuice(*w);
        if (i % 8 == 0) {  // now and then one is carried off to the floor
            Node* g = juiceAt(*w, kServed);
            ASSERT_TRUE(g);
            w->drag(g->position(), {-1.5f + 0.4f * static_cast<float>(i / 8), -4.2f, 0});
            w->seconds(0.5f);
        }
        ASSERT_LE(juiceCount(*w), keeper.maxProducts) << "after press " << i + 1;
    }
    w->seconds(0.5f);
    EXPECT_TRUE(keptRef) << "the glass put on the shelf is never the one to go";
    EXPECT_EQ(keptRef->parent(), w->node("/JuiceShelf/JuiceSpot2"));
    int onTheTable = 0;
    for (Node* g : rootsNamed(*w, kJuices)) onTheTable += glm::distance(Vec2(g->position()), kServed) < 0.3f;
    EXPECT_EQ(onTheTable, 1);
    EXPECT_GT(plays(*w, "poof.ogg"), 0);
}

TEST(FactoryProducts, TheGlassInTheChildsHandIsNeverTheOneToGo) {
    auto w = hall();
    const int most = w->node("/JuicerBtn")->getComponent<StationProducts>()->maxProducts;
    std::vector<Ref<Node>> made;
    for (int i = 0; i < most; ++i) {  // the hall fills up with glasses on the floor
        makeJuice(*w);
        Node* g = juiceAt(*w, kServed);
        ASSERT_TRUE(g);
        made.emplace_back(g);
        w->drag(g->position(), {-2.0f + 0.8f * static_cast<float>(i), -4.2f, 0});
        w->seconds(0.5f);
    }
    // One more press, and the child picks up the oldest glass while the juicer works.
    press(*w, "/JuicerBtn");
    w->seconds(0.2f);
    w->touchDownAt(made.front()->position());
    w->frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), made.front().get());
    w->seconds(3.1f);
    EXPECT_TRUE(made.front()) << "still in the hand";
    EXPECT_FALSE(made[1]) << "the next oldest made room instead";
    EXPECT_EQ(juiceCount(*w), most);
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_TRUE(made.front());
}

TEST(FactoryProducts, FruitCanBePutOnTheShelfAndEachButtonKeepsOnlyAFew) {
    auto w = hall();
    Node* plate = w->node("/FruitPlate/FruitPoint");
    press(*w, "/Fruit1");
    w->seconds(3.1f);
    ASSERT_EQ(plate->childCount(), 1u);
    Ref<Node> kept(plate->child(0));
    w->drag(kept->position(), w->node("/JuiceShelf/JuiceSpot1")->position());
    w->seconds(0.5f);
    ASSERT_EQ(kept->parent(), w->node("/JuiceShelf/JuiceSpot1"));

    for (int i = 0; i < 6; ++i) {
        press(*w, "/Fruit1");
        w->seconds(3.1f);
        ASSERT_EQ(plate->childCount(), 1u);
        w->drag(plate->child(0)->position(), {-2.0f + 0.5f * static_cast<float>(i), -4.2f, 0});
        w->seconds(0.6f);
    }
    EXPECT_EQ(w->node("/Fruit1")->getComponent<StationProducts>()->ProductCount(), 3);
    EXPECT_EQ(w->engine().findAllWithTag("Fruit").size(), 3u);
    EXPECT_TRUE(kept) << "the fruit on the shelf stays; the oldest one on the floor went";
}

// --- levers --------------------------------------------------------------------------------------

struct LeverCase {
    const char* label;
    const char* lever;
    std::vector<const char*> neighbours;  // pictures the lever must never reach over
};
void PrintTo(const LeverCase& c, std::ostream* os) { *os << c.label; }

class FactoryLevers : public ::testing::TestWithParam<LeverCase> {};

// Where the knob is drawn, and how far it reaches.
Vec3 knobOf(Node* lever) { return Vec3(lever->localToWorld() * Vec4(-0.41f, 0.41f, 0.0f, 1.0f)); }
constexpr float kKnob = 0.23f;  // 20 px and half its 5 px outline

TEST_P(FactoryLevers, AreEasyToPullAndPushBackAndNeverLieOverAMachine) {
    const LeverCase& c = GetParam();
    auto w = hall();
    Node* lever = w->node(c.lever);
    panTo(*w, lever->position().x);
    auto* box = lever->getComponent<BoxCollider2D>();
    EXPECT_GE(box->size->x * 80.0f, 60.0f) << "touch area in pixels at 1200x800";
    EXPECT_GE(box->size->y * 80.0f, 60.0f);

    auto clearOfNeighbours = [&](const char* state) {
        const Vec3 k = knobOf(lever);
        for (const char* n : c.neighbours) {
            const Bounds b = pictureOf(w->node(n));
            const bool apart = k.x + kKnob <= b.min().x || k.x - kKnob >= b.max().x ||
                               k.y + kKnob <= b.min().y || k.y - kKnob >= b.max().y;
            EXPECT_TRUE(apart) << state << ": the knob reaches over " << n;
        }
    };
    clearOfNeighbours("at rest");

    // The child presses the knob it sees, in either position.
    for (const bool on : {true, false}) {
        w->touchDownAt(knobOf(lever));
        w->frames(1);
        w->touchUp();
        w->seconds(0.7f);
        EXPECT_EQ(station(*w, c.lever).isAllow, on);
        EXPECT_NEAR(angleGap(lever->eulerAngles().z, on ? -90.0f : 0.0f), 0.0f, 1e-3f);
        if (on) clearOfNeighbours("pulled");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Factory, FactoryLevers,
    ::testing::Values(LeverCase{"BlueLever", "/BlueBtn", {"/IceCreamMachine", "/FillingStation"}},
                      LeverCase{"MilkCanSwitch", "/MilkCanMachine/RedBtn", {"/FillingStation", "/MilkCanMachine/MilkCanGlass"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace playset::test::factory
