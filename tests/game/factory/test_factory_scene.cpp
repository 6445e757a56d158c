// The factory scene itself: it loads whole, and every station in it answers a child's press.
#include <filesystem>
#include <functional>

#include "FactoryWorld.h"

#include "game/activities/IceCreamPouring.h"

namespace playset::test::factory {
namespace {

std::unique_ptr<World> factoryScene() {
    return World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "factory.json");
}

// Pans first, because the hall is wider than the screen and a press has to land on something in
// view.
void pressInScene(World& w, const std::string& path) {
    panTo(w, w.node(path)->position().x);
    press(w, path);
}

// Carries an object across the hall in hops: as far as the screen goes, down on the floor, pan,
// and on again, since the camera does not follow a held object.
void carryTo(World& w, Node* item, const Vec3& target) {
    // With the camera at 0 and a target at x = 14, the reach is 6: the item is set down there, the
    // camera pans to 12, the reach becomes 18 and the last drag goes straight to the target. Hops
    // lead only to the right; a target further left is dragged to at once. After four hops the
    // last drag is made in any case.
    for (int hop = 0; hop < 4; ++hop) {
        const float reach = cameraX(w) + 6.0f;
        if (target.x <= reach) break;
        w.drag(item->position(), Vec3(reach, -2.5f, 0.0f));
        w.seconds(0.8f);
        // Panning six units past the item leaves it near the left edge of the view, which gives
        // the next hop the greatest distance.
        panTo(w, item->position().x + 6.0f);
    }
    w.drag(item->position(), target);
}

struct SceneStation {
    const char* label;
    const char* path;
    // Chosen for each station so that its reaction is visible when the check runs: 0.5 catches the
    // milk still pouring, 3.2 lets the juice finish its way.
    float wait;                                // seconds after the press
    std::function<bool(World&)> reacted;       // what a child would see
};
void PrintTo(const SceneStation& c, std::ostream* os) { *os << c.label; }

class FactorySceneStations : public ::testing::TestWithParam<SceneStation> {};

TEST_P(FactorySceneStations, AnswersAPress) {
    const SceneStation& c = GetParam();
    auto w = factoryScene();
    w->frames(2);
    pressInScene(*w, c.path);
    w->seconds(c.wait);
    EXPECT_TRUE(c.reacted(*w));
    // Leaving out the first letter matches both "Error" and "error". A station that reacts but
    // logs such a line still fails.
    for (auto& line : w->engine().log().lines()) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
}

bool on(World& w, const char* path) { return station(w, path).isAllow; }

INSTANTIATE_TEST_SUITE_P(
    Factory, FactorySceneStations,
    ::testing::Values(
        SceneStation{"Valve", "/valve", 0.9f, [](World& w) { return on(w, "/valve") && emitting(w, "/ValveDrops"); }},
        SceneStation{"Tap", "/Tap", 0.6f, [](World& w) { return on(w, "/Tap") && plays(w, "tap.ogg") == 1; }},
        SceneStation{"SecondTap", "/Tap2", 0.1f, [](World& w) { return station(w, "/Tap2").counter == 1; }},
        SceneStation{"MilkButton", "/MilkBtn", 0.5f, [](World& w) { return emitting(w, "/MilkDrops"); }},
        SceneStation{"FruitButton", "/Fruit3", 0.7f,
                     [](World& w) { return w.node("/FruitPlate/FruitPoint")->childCount() == 1; }},
        SceneStation{"Juicer", "/JuicerBtn", 3.2f,
                     [](World& w) {
                         // The name alone would also match the juicer's own parts, so the node
                         // must be Interactable too. The first match decides, and it must have
                         // reached the end of its way at x = 2.14.
                         for (Node* r : w.engine().roots())
                             if (r->name.rfind("Juice", 0) == 0 && r->getComponent<Interactable>())
                                 return std::abs(r->position().x - 2.14f) < 1e-4f;
                         return false;
                     }},
        SceneStation{"IceCream", "/IceCreamMachine/Mint/IceCreamBtn", 0.6f,
                     [](World& w) {
                         // In this scene a cone stands in the holder from the start, so the button
                         // can be pressed without carrying one there.
                         auto& cream = picture(w, "/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1/Cream");
                         return cream.size.y > 0.6f && cream.sprite->path == "factory/cream_mint.svg";
                     }},
        SceneStation{"BlueLever", "/BlueBtn", 0.6f, [](World& w) { return on(w, "/BlueBtn") && emitting(w, "/BlueSparkle"); }},
        SceneStation{"MilkCanSwitch", "/MilkCanMachine/RedBtn", 0.6f, [](World& w) { return on(w, "/MilkCanMachine/RedBtn"); }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(FactoryScene, ConeSparklesInItsHolderFromTheStart) {
    auto w = factoryScene();
    w->frames(3);
    EXPECT_TRUE(emitting(*w, "/IceCreamMachine/IceCreamSparkle"));
}

// A whole round the way a child plays it: cream, carry, sauce, and a jar of milk for the can.
TEST(FactoryScene, ChildMakesAnIceCreamAndFillsTheMilkCan) {
    auto w = factoryScene();
    w->frames(2);
    Node* cone = w->node("/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1");
    pressInScene(*w, "/IceCreamMachine/Chocolate/IceCreamBtn");
    w->seconds(0.6f);
    EXPECT_TRUE(draggable(*w, cone->path()));

    // Brings the holder and the filling place into one view, so the cone can be carried over in a
    // single drag and the pour button pressed without another pan.
    panTo(*w, 8.0f);
    w->drag(cone->position(), w->node("/FillingArea/FillingCream")->position());
    w->seconds(0.5f);
    ASSERT_EQ(cone->parent(), w->node("/FillingArea/FillingCream"));
    press(*w, "/PourBtn");
    w->seconds(0.6f);
    EXPECT_EQ(cone->child(0)->getComponent<SpriteRenderer>()->sprite->path, "factory/cream_sauce.svg");
    EXPECT_TRUE(draggable(*w, cone->path()));
    // Let go away from every holder, so the cone must end up with no parent and keep its sauce.
    w->drag(cone->position(), Vec3(7.0f, -2.0f, 0.0f));
    w->seconds(1.0f);
    EXPECT_EQ(cone->parent(), nullptr) << "the finished ice cream stands on the floor";
    EXPECT_GT(cone->child(0)->getComponent<SpriteRenderer>()->size.y, 0.5f) << "still topped";

    // Milk: fill the jar under the cow, carry it to the milk can with the switch on.
    Node* jar = w->node("/MilkPlace/MilkPoint/Jar1");
    pressInScene(*w, "/MilkBtn");
    w->seconds(2.2f);
    EXPECT_NEAR(jar->child(0)->localScale().y, 1.0f, 1e-5f);
    // The switch has to be on before the jar arrives, because the milk can rises only for a jar
    // dropped in while it is on.
    pressInScene(*w, "/MilkCanMachine/RedBtn");
    w->seconds(0.6f);
    auto& milk = picture(*w, "/MilkCanMachine/MilkCanLevel");
    const float before = milk.size.y;
    // Pressing the switch moved the camera to the milk can, so the view returns to the jar before
    // it can be picked up.
    panTo(*w, jar->position().x);
    carryTo(*w, jar, w->node("/MilkCanMachine/Hopper/HopperPoint")->position());
    // Longer than the quarter second of the placement and the 0.2 seconds before the step, so the
    // single rise of 0.1 is complete.
    w->seconds(0.8f);
    EXPECT_NEAR(milk.size.y, before + 0.1f, 1e-5f);
    w->seconds(1.0f);
    EXPECT_EQ(jar->parent(), w->node("/MilkPlace/MilkPoint")) << "the jar pops back home after the drop";
    EXPECT_NEAR(jar->child(0)->localScale().y, 1.0f, 1e-5f) << "still full";
}

}  // namespace
}  // namespace playset::test::factory
