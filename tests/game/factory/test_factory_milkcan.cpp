// The milk can machine: each jar dropped into its hopper raises the milk one step while the
// jar's switch is on.
#include "FactoryWorld.h"

#include "game/activities/BumbleBee.h"

namespace playset::test::factory {
namespace {

// Compares whole lines, because "MEssage" is also the end of "ConveyMEssage" and a search inside
// the line would count both.
int logCount(World& w, const std::string& line) {
    int n = 0;
    for (auto& l : w.engine().log().lines())
        if (l == line) ++n;
    return n;
}

// Waits only 0.1 seconds, so on return the jar is in the hopper but the milk has not risen yet.
// Callers add the rest of the wait themselves.
void jarIntoHopper(World& w, Node* jar) {
    w.drag(jar->position(), w.node("/MilkCanMachine/Hopper/HopperPoint")->position());
    w.seconds(0.1f);
}

struct CanCase {
    const char* label;
    bool switchOn;
    int placements;   // the jar is taken out and dropped in again between placements
    // Each placement with the switch on is worth 0.1, so three make 0.3. With the switch off the
    // level must stay where it was.
    float rise;       // expected rise of the milk level in the end
};
void PrintTo(const CanCase& c, std::ostream* os) { *os << c.label; }

class FactoryMilkCan : public ::testing::TestWithParam<CanCase> {};

TEST_P(FactoryMilkCan, OneStepPerPlacementWhileTheSwitchIsOn) {
    const CanCase& c = GetParam();
    auto w = line();
    w->frames(2);
    if (c.switchOn) {
        press(*w, "/RedBtn");
        w->seconds(0.6f);
    }
    SpriteRenderer& milk = picture(*w, "/MilkCanMachine/MilkCanLevel");
    const float start = milk.size.y;
    Node* jar = w->node("/Shelf/Spot1/JarB");
    for (int i = 0; i < c.placements; ++i) {
        // The jar goes back to its shelf spot first, because the step answers an arrival in the
        // hopper and not a jar that stays there.
        if (i > 0) {
            w->drag(jar->position(), w->node("/Shelf/Spot1")->position());
            w->seconds(0.5f);
        }
        const float before = milk.size.y;
        jarIntoHopper(*w, jar);
        ASSERT_EQ(jar->parent(), w->node("/MilkCanMachine/Hopper/HopperPoint"));
        // This read comes 0.3 seconds after the drop. The placement completes at 0.25 and the step
        // follows 0.2 later, at about 0.45, so the level is still the old one here and has settled
        // by the next read at 0.6.
        w->seconds(0.2f);  // the placement completes a quarter second after the drop
        EXPECT_EQ(milk.size.y, before) << "the step comes 0.2 s after the arrival";
        w->seconds(0.3f);
        // The log is never cleared between placements, so the counts add up: after the third drop
        // each line must stand there three times.
        EXPECT_EQ(logCount(*w, "scanningmachine2"), i + 1);
        EXPECT_EQ(logCount(*w, "ConveyMEssage"), i + 1);
        EXPECT_EQ(logCount(*w, "MEssage"), i + 1) << "the jar is in the hopper either way";
    }
    EXPECT_NEAR(milk.size.y - start, c.rise, 1e-5f);
    EXPECT_NEAR(milk.size.x, 1.7f, 1e-6f);
    EXPECT_EQ(w->node("/MilkCanMachine")->getComponent<BumbleBee>()->OthereferalObject.get(), w->node("/RedBtn"));
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryMilkCan,
                         ::testing::Values(CanCase{"SwitchOff", false, 1, 0.0f}, CanCase{"SwitchOnOnce", true, 1, 0.1f},
                                           CanCase{"SwitchOnThrice", true, 3, 0.3f}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FactoryMilkCan, TwoCallsWithinTheStepRaiseTwiceEachAfterItsOwnWait) {
    auto w = line();
    w->frames(2);
    press(*w, "/RedBtn");
    w->seconds(0.6f);
    jarIntoHopper(*w, w->node("/Shelf/Spot1/JarB"));
    w->seconds(0.6f);
    SpriteRenderer& milk = picture(*w, "/MilkCanMachine/MilkCanLevel");
    auto& can = *w->node("/MilkCanMachine")->getComponent<BumbleBee>();
    // The jar's own arrival has already raised the milk once, so the starting level is read after
    // that.
    const float start = milk.size.y;

    can.ContainGras();
    w->seconds(0.1f);
    // The second call comes at 0.1 seconds, inside the first one's wait of 0.2. At 0.15 nothing
    // has risen, at 0.25 the first step is in, and at 0.35 the second one, due at 0.3, has
    // followed. A shared timer would lose or delay one of them.
    can.ContainGras();
    w->seconds(0.05f);
    EXPECT_EQ(milk.size.y, start);
    w->seconds(0.1f);
    EXPECT_NEAR(milk.size.y, start + 0.1f, 1e-5f);
    w->seconds(0.1f);
    EXPECT_NEAR(milk.size.y, start + 0.2f, 1e-5f);
}

TEST(FactoryMilkCan, StopsRisingOnceFull) {
    auto w = line();
    w->frames(2);
    press(*w, "/RedBtn");
    w->seconds(0.6f);
    jarIntoHopper(*w, w->node("/Shelf/Spot1/JarB"));
    w->seconds(0.6f);
    SpriteRenderer& milk = picture(*w, "/MilkCanMachine/MilkCanLevel");
    auto& can = *w->node("/MilkCanMachine")->getComponent<BumbleBee>();
    // Set one step below full: the first call takes it from 1.9 to 2.0, and the second must leave
    // it there and not go on to 2.1.
    milk.size.y = 1.9f;
    can.ContainGras();
    w->seconds(0.3f);
    EXPECT_NEAR(milk.size.y, 2.0f, 1e-5f);
    can.ContainGras();
    w->seconds(0.3f);
    EXPECT_NEAR(milk.size.y, 2.0f, 1e-5f);
}

TEST(FactoryMilkCan, EmptyHopperLogsOnlyTheFirstLine) {
    auto w = line();
    w->frames(2);
    auto& can = *w->node("/MilkCanMachine")->getComponent<BumbleBee>();
    // No time passes before the log is read, so the first line has to be written within the call
    // itself.
    can.ContainGras();
    EXPECT_EQ(logCount(*w, "ConveyMEssage"), 1);
    EXPECT_EQ(logCount(*w, "MEssage"), 0);
}

}  // namespace
}  // namespace playset::test::factory
