// Tweens as the player sees them: where things are on each frame, and when completion steps run.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "support/World.h"

namespace playset {
namespace {

using test::World;

// A carries a SpriteRenderer for the colour and fade tweens, while B is a bare second target.
// Neither gives a position, so both start at the origin, and the expected values below count from
// there.
const char* kScene = R"({"name": "tw", "nodes": [
  {"name": "A", "components": [{"type": "SpriteRenderer"}]}, {"name": "B"}]})";

TEST(Tweens, MoveReachesItsTargetExactlyAtItsDurationAndNotBefore) {
    World w(kScene);
    Node* a = w.node("/A");
    const Vec3 to(1.1f, -1.68f, 0.3f);
    w->tweens().move(a, to, 0.5f).setEase(Ease::Linear);
    // Frames last 1/60 s, so 0.5 s is 30 frames and this stops one short of the end. With linear
    // ease x is then 1.1 * 29 / 30, about 1.063.
    w.frames(29);
    EXPECT_NE(a->position(), to);
    EXPECT_NEAR(a->position().x, to.x * 29.0f / 30.0f, 1e-4f);
    w.frames(1);
    EXPECT_EQ(a->position(), to);  // bit-exact, not within an epsilon
    // A finished tween is dropped in the same frame in which it reaches its target.
    EXPECT_EQ(w->tweens().activeCount(), 0u);
}

TEST(Tweens, DefaultEaseIsOutQuadAndAxisMovesLeaveOtherAxesFree) {
    World w(kScene);
    Node* a = w.node("/A");
    // Axis 1 is y. No ease is set, so the default applies: at half time out-quad gives 1 - (1 -
    // 0.5)^2 = 0.75 of the way, which is 3 of 4.
    w->tweens().moveAxis(a, 1, 4.0f, 1.0f);
    w.frames(30);
    EXPECT_NEAR(a->position().y, 4.0f * 0.75f, 1e-3f);  // out-quad at half time
    a->setPosition(Vec3(9.0f, a->position().y, 0));     // someone else moves x meanwhile
    w.frames(30);
    // x keeps the 9 written halfway through, which shows that the tween writes its own axis and
    // does not put back a whole position remembered from its start.
    EXPECT_EQ(a->position(), Vec3(9.0f, 4.0f, 0.0f));
}

// Turns about z in degrees. The way taken matters as much as the end, because turns in opposite
// directions can finish at the same angle; the halfway value tells them apart.
struct TurnCase {
    const char* name;
    float from, to;
    RotateMode mode;
    float halfway;  // z angle at half time (linear), in [0, 360)
    float end;
};

// Failures and test lists show the case's name, not its bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class RotateTween : public ::testing::TestWithParam<TurnCase> {};

// Fast takes the shorter way: 350 to 10 is +20 and passes 0 at half time. FastBeyond360 sweeps the
// plain difference: 10 to 350 is +340 and stands at 180 halfway, and 0 to 360 is a full turn.
TEST_P(RotateTween, TakesTheWayItsModeSays) {
    const TurnCase& c = GetParam();
    World w(kScene);
    Node* a = w.node("/A");
    a->setEulerAngles(Vec3(0, 0, c.from));
    w->tweens().rotate(a, Vec3(0, 0, c.to), 1.0f, c.mode).setEase(Ease::Linear);
    w.frames(30);
    // Compares through deltaAngle because an angle just below 360 and one just above 0 are
    // neighbours, which a plain subtraction would put almost a full turn apart.
    EXPECT_NEAR(deltaAngle(a->eulerAngles().z, c.halfway), 0.0f, 0.05f);
    w.frames(30);
    EXPECT_NEAR(deltaAngle(a->eulerAngles().z, c.end), 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Turns, RotateTween,
    ::testing::Values(TurnCase{"ShortWayAcrossZero", 350, 10, RotateMode::Fast, 0, 10},
                      TurnCase{"ShortWayBack", 10, 350, RotateMode::Fast, 0, 350},
                      TurnCase{"FullTurn", 0, 360, RotateMode::FastBeyond360, 180, 0},
                      TurnCase{"LongWayRound", 10, 350, RotateMode::FastBeyond360, 180, 350},
                      TurnCase{"TwoTurnsBack", 0, -720, RotateMode::FastBeyond360, 0, 0},
                      TurnCase{"QuarterTurnLever", 0, -90, RotateMode::Fast, 315, 270}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Tweens, LoopsRestartOrYoyoAndCompleteOnceAfterTheLastCycle) {
    // A Yoyo cycle runs back over the one before it, so two cycles end at the start value 0 and
    // three end at 2. Restart ends at 2 whatever the count. A negative endX means there is no
    // final position to compare.
    struct Case { int loops; LoopType type; float endX; int completions; } cases[] = {
        {1, LoopType::Restart, 2.0f, 1},
        {3, LoopType::Restart, 2.0f, 1},
        {2, LoopType::Yoyo, 0.0f, 1},
        {3, LoopType::Yoyo, 2.0f, 1},
        {-1, LoopType::Yoyo, -1.0f, 0},  // endless: never completes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loops << " loops");
        World w(kScene);
        Node* a = w.node("/A");
        int completions = 0;
        w->tweens().moveAxis(a, 0, 2.0f, 0.25f).setEase(Ease::Linear).setLoops(c.loops, c.type).onComplete(
            [&] { ++completions; });
        // One cycle of 0.25 s is 15 frames, so three cycles take 45. Running 65 leaves time for a
        // wrong second completion to show, and puts the endless tween in its fifth cycle.
        w.frames(15 * 4 + 5);
        EXPECT_EQ(completions, c.completions);
        if (c.endX >= 0) { EXPECT_EQ(a->position().x, c.endX); }
        else EXPECT_TRUE(w->tweens().isTweening(a));
    }
}

TEST(Tweens, PausedNodeHoldsStillUntilPlayedAgain) {
    World w(kScene);
    Node* a = w.node("/A");
    Node* b = w.node("/B");
    w->tweens().moveAxis(a, 0, 1.0f, 0.5f).setEase(Ease::Linear);
    w->tweens().moveAxis(b, 0, 1.0f, 0.5f).setEase(Ease::Linear);
    w.frames(15);
    w->tweens().pause(a);
    const float held = a->position().x;
    // Long enough for the paused tween to have finished, had its time gone on running. B started
    // along with A and does finish in this span.
    w.frames(30);
    EXPECT_EQ(a->position().x, held);
    // A paused tween does not count as tweening, though it is still kept and can be played on.
    EXPECT_FALSE(w->tweens().isTweening(a));
    EXPECT_EQ(b->position().x, 1.0f);  // only that node's tweens pause
    w->tweens().play(a);
    // Exactly the 15 frames that were left at the pause. Playing resumes from the held point; a
    // restart would need 30.
    w.frames(15);
    EXPECT_EQ(a->position().x, 1.0f);
}

TEST(Tweens, DestroyedTargetEndsQuietlyWithoutItsCompletionStep) {
    World w(kScene);
    bool completedA = false, completedColor = false, completedB = false;
    auto* sprite = w.node("/A")->getComponent<SpriteRenderer>();
    w->tweens().scale(w.node("/A"), 2.0f, 0.5f).onComplete([&] { completedA = true; });
    // This tween's target is the sprite component, not the node. It has to end as well when the
    // node that owns the component is destroyed.
    w->tweens().fade(sprite, 0.0f, 0.5f).onComplete([&] { completedColor = true; });
    w->tweens().scale(w.node("/B"), 2.0f, 0.5f).onComplete([&] { completedB = true; });
    w.frames(10);
    w->destroy(w.node("/A"));
    // With the 10 frames before, this goes past the 30 that each tween needs. B's completion shows
    // that the others were dropped and not merely late.
    w.frames(40);
    EXPECT_FALSE(completedA);
    EXPECT_FALSE(completedColor);
    EXPECT_TRUE(completedB);
    EXPECT_EQ(w->tweens().activeCount(), 0u);
}

TEST(Tweens, CompletionStepsRunInCreationOrderAfterEveryTweenOfTheFrameHasMoved) {
    World w(kScene);
    Node* a = w.node("/A");
    Node* b = w.node("/B");
    // Completions append here, so one comparison covers both their order and what the first of
    // them saw.
    std::vector<std::string> order;
    // Both end on the same frame; the first one's completion already sees the second at its end.
    w->tweens().moveAxis(a, 0, 3.0f, 0.5f).onComplete([&] {
        order.push_back("A sees B at " + std::to_string(b->position().x));
    });
    // Created second, so it completes second. Were each completion run right after its own tween
    // moved, the first would still see B short of 5.
    w->tweens().moveAxis(b, 0, 5.0f, 0.5f).onComplete([&] { order.push_back("B"); });
    w.frames(30);
    EXPECT_EQ(order, (std::vector<std::string>{"A sees B at 5.000000", "B"}));
}

TEST(Tweens, DelayedTweenTakesItsStartValueWhenItBegins) {
    World w(kScene);
    Node* a = w.node("/A");
    w->tweens().moveAxis(a, 0, 4.0f, 0.5f).setDelay(0.5f).setEase(Ease::Linear);
    w.frames(20);
    a->setPosition(Vec3(2.0f, 0, 0));  // moved before the tween begins
    // Ten frames use up the rest of the 30-frame delay and 15 more reach half time: 2 + (4 - 2) /
    // 2 = 3. A start value taken at creation would give 2.
    w.frames(10 + 15);
    EXPECT_NEAR(a->position().x, 3.0f, 1e-3f);  // halfway from 2, not from 0
    w.frames(15);
    EXPECT_EQ(a->position().x, 4.0f);
}

TEST(Tweens, JumpArcsAboveTheLineAndLandsExactly) {
    World w(kScene);
    Node* a = w.node("/A");
    const Vec3 to(4.0f, 0.0f, 0.0f);
    // One jump of height 1.5 over one second. The line from start to target is flat here, so y at
    // half time is the height of the arc alone.
    w->tweens().jump(a, to, 1.5f, 1, 1.0f).setEase(Ease::Linear);
    w.frames(30);
    EXPECT_NEAR(a->position().x, 2.0f, 1e-3f);
    EXPECT_NEAR(a->position().y, 1.5f, 1e-2f);
    w.frames(30);
    EXPECT_EQ(a->position(), to);
}

TEST(Tweens, ColorTweenReachesItsColourAndValueTweenFeedsItsSetter) {
    World w(kScene);
    auto* sprite = w.node("/A")->getComponent<SpriteRenderer>();
    const Color pink(1.0f, 0.4f, 0.7f, 0.5f);
    w->tweens().color(sprite, pink, 0.2f);
    // Starts outside the tween's range of 0 to 0.6, so the final value can only have come through
    // the setter.
    float level = -1.0f;
    w->tweens().value(sprite, 0.0f, 0.6f, 0.2f, [&](float v) { level = v; });
    // 0.2 s is 12 frames, and both tweens must land exactly on their end values by then.
    w.frames(12);
    EXPECT_EQ(sprite->color, pink);
    EXPECT_EQ(level, 0.6f);
}

}  // namespace
}  // namespace playset
