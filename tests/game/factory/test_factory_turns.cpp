// Levers, taps, the second tap's fill level and the valve, pressed the way a child does.
#include "FactoryWorld.h"

namespace playset::test::factory {
namespace {

// One row of the on/off table: StationTurns presses the station on, presses it again mid-turn,
// lets the turn end, then switches it off the same way. Angles are read after each stage, so a row
// needs the resting angle to be 0 and the switched-on angle to be onAngle.
struct TurnCase {
    const char* label;
    const char* station;
    float onAngle;       // own angle once switched on, in [0, 360)
    bool fullTurn;       // turns through the whole difference (taps) or the short way (levers)
    // Counted with plays(): one start per accepted press, so the count must be 1 after switching
    // on and 2 after switching off. A refused press must leave it unchanged.
    const char* clip;
    const char* arm;     // node the station swings along, or nullptr
    const char* effect;  // particles that run while on, or nullptr
    // True where the station stays shut without a jar. Such a row must place the jar first, or
    // isAllow would still be false after the first press.
    bool needsContainer;
};

// Lets GoogleTest show the label in failure messages; without it the struct would be dumped as raw
// bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.label; }

class StationTurns : public ::testing::TestWithParam<TurnCase> {};

// Where a turn from `from` stands a quarter of a second in: on the short way it stays within 90
// degrees of the start on the side of the target; a full turn from 0 to 270 passes 180.
void expectMidTurn(float mid, float from, float to, bool fullTurn, const char* what) {
    // The bounds serve both directions: 0 up to 270 and 270 down to 0 each pass through 20..250. A
    // turn that took the short way would run between 270 and 360 and miss them.
    if (fullTurn) {
        EXPECT_GT(mid, 20.0f) << what;
        EXPECT_LT(mid, 250.0f) << what;
    } else {
        // Both gaps are signed and measured from the start, so a positive product means the same
        // direction whichever sign stands for clockwise. For a lever going from 0 to 270 the total
        // is 90 degrees in size, and the distance covered so far must be smaller.
        const float travelled = angleGap(from, mid), total = angleGap(from, to);
        EXPECT_GT(travelled * total, 0.0f) << what << ": turns toward the target the short way";
        EXPECT_LT(std::abs(travelled), std::abs(total)) << what;
    }
}

TEST_P(StationTurns, TurnsOnAndOffRefusingPressesWhileTurning) {
    const TurnCase& c = GetParam();
    auto w = line();
    w->frames(2);
    // The drag needs time to settle before the tap is pressed. The assertion stops the case here
    // if the jar missed, since the later failures would otherwise seem to come from the tap.
    if (c.needsContainer) {
        w->drag(w->node("/Shelf/Spot1/JarB")->position(), w->node("/Tap2Place/Tap2Point")->position());
        w->seconds(0.5f);
        ASSERT_EQ(w->node("/Tap2Place/Tap2Point")->childCount(), 1u) << "the jar stands under the tap";
    }
    const std::string own = c.station;

    press(*w, own);
    EXPECT_TRUE(station(*w, own).isAllow);
    EXPECT_EQ(plays(*w, c.clip), 1);
    w->frames(13);  // about a quarter of a second into the turn
    EXPECT_FALSE(boxOn(*w, own)) << "no second press while turning";
    expectMidTurn(angleZ(*w, own), 0.0f, c.onAngle, c.fullTurn, "switching on");
    if (c.effect) { EXPECT_FALSE(emitting(*w, c.effect)) << "the effect waits for the end of the turn"; }
    // An accepted press would flip isAllow back to false and start the clip a second time, so the
    // two checks below show that it had no effect.
    press(*w, own);  // refused
    EXPECT_TRUE(station(*w, own).isAllow);
    EXPECT_EQ(plays(*w, c.clip), 1);

    // Together with the 13 frames above this is about 0.7 seconds, by which time the turn must be
    // over and the box enabled again.
    w->seconds(0.5f);
    EXPECT_TRUE(boxOn(*w, own));
    // Compared as a gap rather than a plain difference, so that an angle just across the 0/360
    // seam still counts as close.
    EXPECT_NEAR(angleGap(angleZ(*w, own), c.onAngle), 0.0f, 0.01f);
    if (c.arm) { EXPECT_NEAR(angleZ(*w, c.arm), 13.0f, 0.01f); }
    if (c.effect) { EXPECT_TRUE(emitting(*w, c.effect)); }

    press(*w, own);
    EXPECT_FALSE(station(*w, own).isAllow);
    EXPECT_EQ(plays(*w, c.clip), 2);
    w->frames(13);
    EXPECT_FALSE(boxOn(*w, own));
    // The same check with start and target exchanged: a tap has to go back through the whole 270
    // degrees, a lever through 90.
    expectMidTurn(angleZ(*w, own), c.onAngle, 0.0f, c.fullTurn, "switching off");
    w->seconds(0.5f);
    EXPECT_TRUE(boxOn(*w, own));
    EXPECT_NEAR(angleGap(angleZ(*w, own), 0.0f), 0.0f, 0.01f);
    if (c.arm) { EXPECT_NEAR(angleZ(*w, c.arm), 81.0f, 0.01f); }
    if (c.effect) { EXPECT_FALSE(emitting(*w, c.effect)); }
}

// All four stations end at 270, so the final angle can't tell the two kinds of turn apart;
// fullTurn and the mid-turn check do that.
INSTANTIATE_TEST_SUITE_P(Factory, StationTurns,
                         ::testing::Values(TurnCase{"RedLever", "/RedBtn", 270.0f, false, "lever.ogg", nullptr, nullptr, false},
                                           TurnCase{"BlueLever", "/BlueBtn", 270.0f, false, "lever.ogg", nullptr, "/BlueSparkle", false},
                                           TurnCase{"Tap", "/Tap", 270.0f, true, "tap.ogg", "/TapArm", nullptr, false},
                                           TurnCase{"SecondTap", "/Tap2", 270.0f, true, "tap.ogg", "/Tap2Arm", nullptr, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the second tap's fill level ----------------------------------------------------------------

struct FillCase {
    const char* label;
    // When true, the tap is pressed once with no jar below. That press still raises the counter to
    // 1, so the first real opening counts as a later one and fills to 1.0 instead of 0.5.
    bool firstPressWithoutContainer;
    float firstFill;  // level after the first opening with a container
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.label; }

// Runs the same open, close, open sequence for both rows; they differ in the press made before the
// jar arrives and in the level expected after the first opening.
class SecondTapFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(SecondTapFill, FirstOpeningFillsHalfLaterOnesFull) {
    const FillCase& c = GetParam();
    auto w = line();
    w->frames(2);
    Node* level = w->node("/Tap2Level");
    if (c.firstPressWithoutContainer) {
        press(*w, "/Tap2");
        w->seconds(0.6f);
        EXPECT_EQ(station(*w, "/Tap2").counter, 1);
        EXPECT_EQ(plays(*w, "tap.ogg"), 1) << "the press sounds even without a container";
        EXPECT_FALSE(station(*w, "/Tap2").isAllow) << "but the tap does not open";
        EXPECT_NEAR(angleZ(*w, "/Tap2"), 0.0f, 0.01f);
        // 0.02 is the level's resting height, so a press without a jar must not have started any
        // filling.
        EXPECT_NEAR(level->localScale().y, 0.02f, 1e-6f);
    }
    w->drag(w->node("/Shelf/Spot1/JarB")->position(), w->node("/Tap2Place/Tap2Point")->position());
    w->seconds(0.5f);

    press(*w, "/Tap2");  // open
    w->seconds(0.6f);
    // Only an upper bound is checked here, which catches a level that jumps straight to its target
    // without depending on the shape of the rise.
    EXPECT_LT(level->localScale().y, c.firstFill) << "the level rises over two seconds";
    w->seconds(2.0f);
    EXPECT_NEAR(level->localScale().y, c.firstFill, 1e-5f);

    press(*w, "/Tap2");  // close: the level stays
    // Waits longer than the two-second rise, so a level that went on moving after the closing
    // press would show up in the next check.
    w->seconds(2.6f);
    EXPECT_NEAR(level->localScale().y, c.firstFill, 1e-5f);

    press(*w, "/Tap2");  // open again
    // In the first row the level climbs from 0.5 to 1.0. In the second it is already at 1.0 and
    // must stay there rather than grow further.
    w->seconds(2.7f);
    EXPECT_NEAR(level->localScale().y, 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Factory, SecondTapFill,
                         ::testing::Values(FillCase{"ContainerFromTheStart", false, 0.5f},
                                           FillCase{"FirstPressWithoutContainer", true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- the valve --------------------------------------------------------------------------------

TEST(FactoryValve, OpensDrainsStopsWhenClosedMidDrainAndResumes) {
    auto w = line();
    w->frames(2);
    // Held by reference through the whole test. The fill is the renderer's size.y here, not the
    // node's scale as with the second tap.
    SpriteRenderer& level = picture(*w, "/ValveLevel");
    ASSERT_NEAR(level.size.y, 0.3f, 1e-6f);

    press(*w, "/valve");
    w->frames(10);
    EXPECT_FALSE(boxOn(*w, "/valve")) << "refuses presses while opening";
    EXPECT_FALSE(emitting(*w, "/ValveDrops"));
    // With the 10 frames above, a little over 0.6 seconds since the press: the opening turn is
    // done and the drops have just started.
    w->seconds(0.45f);
    EXPECT_TRUE(station(*w, "/valve").isAllow);
    EXPECT_NEAR(angleGap(angleZ(*w, "/valve"), -42.21f), 0.0f, 0.01f);
    EXPECT_TRUE(emitting(*w, "/ValveDrops"));
    EXPECT_TRUE(boxOn(*w, "/valve")) << "an open valve can be closed while it drains";

    w->seconds(0.45f);  // two drain steps of 0.05
    const float midDrain = level.size.y;
    // Two steps take 0.3 to 0.2. The tolerance of 0.051 admits one step more or fewer, so the
    // result may be 0.15, 0.2 or 0.25 depending on where the frames fall.
    EXPECT_NEAR(midDrain, 0.2f, 0.051f);
    EXPECT_LT(midDrain, 0.3f);

    press(*w, "/valve");  // close mid-drain
    EXPECT_FALSE(station(*w, "/valve").isAllow);
    EXPECT_FALSE(emitting(*w, "/ValveDrops"));
    // Two steps fitted into 0.45 seconds above, so a drain that was still running would have moved
    // the level several times by now.
    w->seconds(1.5f);
    EXPECT_FLOAT_EQ(level.size.y, midDrain) << "closing stops the level where it is";
    EXPECT_NEAR(angleGap(angleZ(*w, "/valve"), 0.0f), 0.0f, 0.01f);
    EXPECT_TRUE(boxOn(*w, "/valve"));

    press(*w, "/valve");  // open again: draining resumes from that level
    w->seconds(0.8f);
    EXPECT_LT(level.size.y, midDrain);
    EXPECT_GT(level.size.y, 0.0f);
    w->seconds(2.0f);
    // Six steps of 0.05 bring 0.3 to about zero. If rounding leaves the sixth a hair above zero,
    // one more step follows and ends near -0.05, which is why the accepted range is (-0.05, 0].
    EXPECT_LE(level.size.y, 0.0f) << "drains to the first step at or below zero";
    EXPECT_GT(level.size.y, -0.05f) << "and no further";
    EXPECT_FALSE(emitting(*w, "/ValveDrops"));
    // A drained valve stands at -136, further round than the -42.21 reached by the opening turn,
    // so the two angles tell the stages apart.
    EXPECT_NEAR(angleGap(angleZ(*w, "/valve"), -136.0f), 0.0f, 0.01f);
    EXPECT_TRUE(station(*w, "/valve").isAllow) << "a drained valve is still open";
    EXPECT_TRUE(boxOn(*w, "/valve"));

    press(*w, "/valve");  // the next press closes it
    w->seconds(0.6f);
    EXPECT_FALSE(station(*w, "/valve").isAllow);
    EXPECT_NEAR(angleGap(angleZ(*w, "/valve"), 0.0f), 0.0f, 0.01f);
    // Sampled after the valve has closed; the second that follows shows that a closed valve
    // neither refills nor goes on draining.
    const float drained = level.size.y;
    w->seconds(1.0f);
    EXPECT_FLOAT_EQ(level.size.y, drained);
}

}  // namespace
}  // namespace playset::test::factory

namespace playset::test::factory {
namespace {

// The jar has the same Collider1 component as the stations, so this shows that having the
// component is not enough to make a node turn, count or switch on.
TEST(FactoryStations, ANodeOfAnyOtherNameIgnoresPresses) {
    auto w = line();
    w->frames(2);
    Node* jar = w->node("/Shelf/Spot1/JarB");  // carries a Collider1 for the milk can, under its own name
    const Vec3 at = jar->position();
    press(*w, "/Shelf/Spot1/JarB");
    // As long as the waits that let a station finish its turn, so a turn started by mistake would
    // be visible in the angle below.
    w->seconds(0.6f);
    const Collider1& c = station(*w, "/Shelf/Spot1/JarB");
    EXPECT_FALSE(c.isAllow);
    EXPECT_EQ(c.counter, 0);
    EXPECT_NEAR(jar->eulerAngles().z, 0.0f, 1e-4f);
    EXPECT_EQ(jar->parent(), w->node("/Shelf/Spot1")) << "a tap puts it straight back";
    EXPECT_NEAR(glm::length(jar->position() - at), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace playset::test::factory
