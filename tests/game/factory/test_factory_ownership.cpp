// A station whose behaviour goes away in the middle of its work: its tweens, sequences and
// delayed calls go with it (under the sanitizer build a completion step on the freed station
// would be a use after free), and the rest of the factory plays on.
#include <set>

#include "FactoryWorld.h"

namespace playset::test::factory {
namespace {

Node* newestJuice(World& w) {
    static const std::set<std::string> juices = {"JuiceOrange", "JuiceRed", "JuiceYellow", "JuicePurple"};
    Node* last = nullptr;
    for (Node* r : w.engine().roots())
        if (juices.count(r->name)) last = r;
    return last;
}

struct CutCase {
    const char* label;
    const char* station;
    float cutAfter;                 // seconds after the press
    float (*measure)(World&);       // what the station's work was moving
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.label; }

float ownAngle(World& w, const char* path) { return angleZ(w, path); }

class StationRemovedMidWork : public ::testing::TestWithParam<CutCase> {};

TEST_P(StationRemovedMidWork, StopsWhereItWasAndTheRestPlaysOn) {
    const CutCase& c = GetParam();
    auto w = line();
    w->frames(2);
    press(*w, c.station);
    w->seconds(c.cutAfter);
    ASSERT_FALSE(boxOn(*w, c.station)) << "busy when its behaviour goes";
    const float held = c.measure(*w);
    w->engine().destroy(&station(*w, c.station));
    w->seconds(3.0f);

    EXPECT_NEAR(c.measure(*w), held, 1e-4f) << "nothing moves on for a station that is gone";
    EXPECT_FALSE(boxOn(*w, c.station)) << "no completion step switched its box back on";
    EXPECT_NE(w->node(c.station), nullptr) << "the node itself stays";

    // Another station still answers a press.
    const std::string other = std::string(c.station) == "/RedBtn" ? "/BlueBtn" : "/RedBtn";
    press(*w, other);
    w->seconds(0.6f);
    EXPECT_TRUE(station(*w, other).isAllow);
    EXPECT_TRUE(boxOn(*w, other));
    EXPECT_NEAR(angleGap(angleZ(*w, other), 270.0f), 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Factory, StationRemovedMidWork,
    ::testing::Values(
        CutCase{"RedLeverMidTurn", "/RedBtn", 0.25f, [](World& w) { return ownAngle(w, "/RedBtn"); }},
        CutCase{"TapMidTurnWithItsArm", "/Tap", 0.25f,
                [](World& w) { return ownAngle(w, "/Tap") + 1000.0f * ownAngle(w, "/TapArm"); }},
        CutCase{"ValveMidTurn", "/valve", 0.25f, [](World& w) { return ownAngle(w, "/valve"); }},
        CutCase{"MilkButtonMidFill", "/MilkBtn", 1.0f,
                [](World& w) { return w.node("/MilkPlace/MilkPoint/JarA/Milk")->localScale().y; }},
        CutCase{"FruitPressMidPress", "/Fruit1", 0.25f,
                [](World& w) { return w.node("/FruitPress")->localScale().y; }},
        CutCase{"JuicerBeforeItsDelayedPour", "/JuicerBtn", 1.0f,
                [](World& w) { return newestJuice(w) ? 1.0f : 0.0f; }},
        CutCase{"JuicerMidPour", "/JuicerBtn", 2.5f,
                [](World& w) { return newestJuice(w) ? newestJuice(w)->position().x : -100.0f; }}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace playset::test::factory
