// The ambient and play behaviours: a table of the self-running motions sampled in time, and
// the toys played with a finger (trampoline, spinning top, thrown ball, broom, shears, spray).
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "game/activities/AmbientMotion.h"
#include "game/activities/CleaningTools.h"
#include "game/activities/PlayToys.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "FarmWorld.h"

namespace playset {
namespace {

// Signed z angle in (-180, 180].
float zOf(Node* n) {
    // Folds the upper half of the circle to negative values: 316 becomes -44, while 180 stays 180.
    // The table needs this because its ranges for a swing to the other side are negative, such as
    // [-46, -2].
    float z = n->eulerAngles().z;
    return z > 180.0f ? z - 360.0f : z;
}

// One sample of one self-running node. A motion is covered by several rows at different times, and
// each row starts from a fresh world, so rows don't depend on each other.
struct MotionCase {
    const char* name;
    const char* node;
    float at;      // seconds after the first frame
    float lo, hi;  // the signed z angle lies in [lo, hi]
};
// GoogleTest uses this to print the parameter by name when a row fails.
std::ostream& operator<<(std::ostream& os, const MotionCase& c) { return os << c.name; }

// Takes the parameter through WithParamInterface because FarmTest already derives from
// ::testing::Test; TestWithParam would bring in a second Test base.
class AmbientMotions : public test::FarmTest, public ::testing::WithParamInterface<MotionCase> {
protected:
    void SetUp() override { open("farm_ambient.json"); }
};

TEST_P(AmbientMotions, AngleAtTime) {
    const MotionCase& c = GetParam();
    // open() has already run two frames, so they are taken off the wait. For the row at 1.02 this
    // leaves about 0.987 seconds. A row's time must therefore be later than 2/60 of a second.
    w->seconds(c.at - 2.0f / 60.0f);
    const float z = zOf(w->node(std::string("/") + c.node));
    EXPECT_GE(z, c.lo) << c.node << " at " << c.at;
    EXPECT_LE(z, c.hi) << c.node << " at " << c.at;
}

// The balloon swings 1 s a side to a random angle of 2..46 degrees; the flower rocks to 30 degrees
// and back in 1.5 s each way; the windmill turns twice in 6 s (eased out) and starts again.
INSTANTIATE_TEST_SUITE_P(
    Table, AmbientMotions,
    ::testing::Values(MotionCase{"BalloonFirstSwing", "Balloon", 1.02f, 2.0f, 46.0f},
                      MotionCase{"BalloonSecondSwing", "Balloon", 2.03f, -46.0f, -2.0f},
                      MotionCase{"BalloonThirdSwing", "Balloon", 3.04f, 2.0f, 46.0f},
                      MotionCase{"FlowerHalfway", "Flower", 0.75f, 5.0f, 29.0f},
                      MotionCase{"FlowerTop", "Flower", 1.51f, 29.5f, 30.0f},
                      MotionCase{"FlowerBack", "Flower", 3.01f, 0.0f, 2.0f},
                      MotionCase{"FlowerTopAgain", "Flower", 4.51f, 29.5f, 30.0f},
                      MotionCase{"WindmillHalfTime", "Windmill", 3.0f, 179.0f, 180.0f},  // 540 degrees turned
                      MotionCase{"WindmillRestarted", "Windmill", 6.05f, 0.0f, 25.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The same scene without a parameter, for tests that use a finger or call the components directly.
class AmbientToys : public test::FarmTest {
protected:
    void SetUp() override { open("farm_ambient.json"); }
};

TEST_F(AmbientToys, BlinkSwitchesTheAlphaWithRandomWaitsAndRestartsWhenEnabled) {
    auto* picture = w->node("/Star")->getComponent<SpriteRenderer>();
    auto* blink = w->node("/Star")->getComponent<BlinkEffect>();
    int changes = 0;
    float last = picture->color.a;
    // 600 frames are ten seconds at 60 frames a second. Checking each frame catches a fade, since
    // any alpha between 0 and 1 fails at once.
    for (int f = 0; f < 600; ++f) {
        w->frames(1);
        const float a = picture->color.a;
        EXPECT_TRUE(a == 0.0f || a == 1.0f);
        // The comparison adds 1 when the alpha differs from the previous frame and 0 otherwise.
        changes += a != last;
        last = a;
        EXPECT_GE(blink->time, 0.0f);
        EXPECT_LT(blink->time, 1.0f);
    }
    EXPECT_GT(changes, 10);  // waits average half a second: about twenty in ten seconds
    w->node("/Star")->setActive(false);
    // Set by hand while the node is inactive, so that the 0 read after reactivation must come from
    // the blink starting over and not from the value it happened to stop at.
    picture->color.a = 1.0f;
    w->node("/Star")->setActive(true);
    EXPECT_EQ(picture->color.a, 0.0f);
}

TEST_F(AmbientToys, TractorSetsOffAfterItsDelayAndDrivesFiveSecondsWithItsSound) {
    Node* tractor = w->node("/Tractor");
    auto* engineSound = tractor->getComponent<AudioSource>();
    // With the two frames from open() this is about 0.93 seconds, just short of the start, so the
    // tractor must still be exactly at -7 and silent.
    w->seconds(0.9f);
    EXPECT_FLOAT_EQ(tractor->position().x, -7.0f);
    EXPECT_FALSE(engineSound->isPlaying());
    // Now about 3.63 seconds in. Starting at about one second and covering 5 units in 5 seconds,
    // the tractor should be near -4.4, inside the 0.25 allowed around the midpoint -4.5.
    w->seconds(0.2f + 2.5f);  // half way, linear
    EXPECT_TRUE(engineSound->isPlaying());
    EXPECT_NEAR(tractor->position().x, -4.5f, 0.25f);
    // Brings the total to about 6.2 seconds, past the end of the drive. The position is then
    // compared without a margin because the motion must finish on its target.
    w->seconds(2.6f);
    EXPECT_FLOAT_EQ(tractor->position().x, -2.0f);
    EXPECT_FALSE(engineSound->isPlaying());
}

TEST_F(AmbientToys, TrampolineBouncesOnlyAfterTheBunnyHasSatOnItForOneAndAHalfSeconds) {
    auto* animator = w->node("/Trampoline")->getComponent<Animator>();
    auto* jump = w->node("/Trampoline/Spot")->getComponent<Jumping>();
    EXPECT_TRUE(jump->chek2);
    dropAt("/Bunny", w->node("/Trampoline")->position());
    ASSERT_EQ(w->node("/Trampoline/Spot")->childCount(), 1u);
    EXPECT_TRUE(jump->chek1);
    // dropAt has already waited 0.1 seconds after the release, so this reaches about 1.3, still
    // under the delay. The 0.4 below takes it to about 1.7, past it.
    w->seconds(1.2f);
    EXPECT_FALSE(animator->enabled());
    w->seconds(0.4f);
    EXPECT_TRUE(animator->enabled());
    w->seconds(0.2f);
    // An enabled animator alone would not prove movement; a scale other than 1 shows that the
    // bounce is really being applied.
    EXPECT_NE(w->node("/Trampoline")->localScale(), Vec3(1.0f));
    // Taken off: the bounce stops and the trampoline is back in its pose.
    dropAt("/Trampoline/Spot/Bunny", {4.0f, -2.5f, 0.0f});
    // The bunny was addressed under Spot because sitting down made it a child there. Once it has
    // left, two frames must be enough for the stop and for the scale to be exactly 1 again.
    w->frames(2);
    EXPECT_FALSE(animator->enabled());
    EXPECT_TRUE(jump->chek2);
    EXPECT_EQ(w->node("/Trampoline")->localScale(), Vec3(1.0f));
}

TEST_F(AmbientToys, TrampolineStillStartsWhenTheBunnyLeftWithinTheDelay) {
    auto* animator = w->node("/Trampoline")->getComponent<Animator>();
    dropAt("/Bunny", w->node("/Trampoline")->position());
    // About 0.4 seconds after landing, well inside the delay. The wait after the bunny is taken
    // away carries the clock past 1.5 seconds.
    w->seconds(0.3f);
    dropAt("/Trampoline/Spot/Bunny", {4.0f, -2.5f, 0.0f});
    w->seconds(1.2f);
    EXPECT_TRUE(animator->enabled());  // the delayed start was already on its way
}

TEST_F(AmbientToys, SpinningTopTogglesOnEveryPressAndAnotherNamedNodeIgnoresPresses) {
    auto* animator = w->node("/Top")->getComponent<Animator>();
    auto* sound = w->node("/Top")->getComponent<AudioSource>();
    auto* top = w->node("/Top")->getComponent<PlayingBall>();
    const struct {
        int i;
        const char* state;
        bool sound;
    } presses[] = {{1, "Working", true}, {0, "Default", false}, {1, "Working", true}};
    // Odd presses start the top and even ones stop it. The third row shows that it can be started
    // again after a stop. Counter, animator state and sound must change together.
    for (auto& p : presses) {
        tapAt(w->node("/Top")->position());
        EXPECT_EQ(top->i, p.i);
        EXPECT_EQ(animator->currentState(), p.state);
        EXPECT_EQ(sound->isPlaying(), p.sound);
    }
    // This node carries the same PlayingBall component under another name, so i staying 0 shows
    // that the press was ignored rather than toggled twice.
    tapAt(w->node("/OtherTop")->position());
    EXPECT_EQ(w->node("/OtherTop")->getComponent<PlayingBall>()->i, 0);
    EXPECT_FALSE(w->node("/OtherTop")->getComponent<AudioSource>()->isPlaying());
}

TEST_F(AmbientToys, BallFlickedToTheLeftFliesLeftAndTheCameraPansAgainAfterwards) {
    Node* ball = w->node("/Ball");
    const Vec3 from = ball->position();
    w->touchDownAt(from);
    w->frames(1);
    EXPECT_FALSE(w->node("/CLICKFORBALL")->activeSelf());
    EXPECT_FALSE(CameraController::instance->enabled());
    // Six moves of 0.2, one frame each, carry the finger 1.2 units to the left and let time pass,
    // so the flick has both a length and a duration.
    for (int i = 1; i <= 6; ++i) {
        w->touchMoveTo(from - Vec3(0.2f * static_cast<float>(i), 0.0f, 0.0f));
        w->frames(1);
    }
    w->touchUp();
    w->frames(1);
    auto* flick = ball->getComponent<TestBallDrag>();
    EXPECT_GT(flick->timeInterval, 0.0f);
    // The direction is start minus end, so a flick to the left gives a positive x of about 1.2
    // although the ball then flies towards negative x.
    EXPECT_NEAR(flick->direction.x, 1.2f, 0.05f);
    EXPECT_TRUE(CameraController::instance->enabled());
    EXPECT_FALSE(CameraController::stop);
    w->seconds(0.3f);
    EXPECT_LT(ball->position().x, from.x - 0.5f);
}

TEST_F(AmbientToys, BallReleasedInTheSameMomentAsItsPressGetsABoundedPush) {
    Node* ball = w->node("/Ball");
    auto* flick = ball->getComponent<TestBallDrag>();
    // The handlers are called directly with no frame between them, which makes the interval
    // exactly 0. A push divided by that interval would be infinite or NaN and would spread into
    // the position.
    flick->onPointerDown();
    flick->onPointerUp();
    EXPECT_EQ(flick->timeInterval, 0.0f);
    w->seconds(0.2f);
    EXPECT_TRUE(std::isfinite(ball->position().x));
    EXPECT_TRUE(std::isfinite(ball->position().y));
}

TEST_F(AmbientToys, BallBouncingOnTheGroundPlaysTheBounceSound) {
    Node* ball = w->node("/Ball");
    // Gravity is switched on here so that the ball falls by itself. The sound is on a separate
    // node, and until() reports the failure if it hasn't started within three seconds.
    ball->getComponent<Rigidbody2D>()->gravityScale = 1.0f;
    auto* bounce = w->node("/bouncing-ball")->getComponent<AudioSource>();
    until([&] { return bounce->isPlaying(); }, 3.0f);
}

TEST_F(AmbientToys, BroomRubbedOverMudWipesItWithDustAndStopsWhenItLeaves) {
    auto* mud = w->node("/Puddle")->getComponent<SpriteRenderer>();
    auto* dust = w->node("/Broom/Dust")->getComponent<ParticleSystem>();
    const Vec3 home = w->node("/Broom")->position();
    w->touchDownAt(home);
    w->frames(1);
    // Ten small moves with a frame after each, so the broom travels to the puddle instead of
    // jumping there in one frame.
    for (int i = 1; i <= 10; ++i) {
        w->touchMoveTo(home + (w->node("/Puddle")->position() - home) * (static_cast<float>(i) / 10.0f));
        w->frames(1);
    }
    w->seconds(0.5f);
    EXPECT_TRUE(dust->isPlaying());
    // More than ten wipes must have happened during the half second, which shows that the mud
    // fades repeatedly while the broom rests on it and not just once on contact.
    EXPECT_LT(mud->color.a, 1.0f - 10 * Sweepr::kStep);
    w->seconds(1.0f);
    EXPECT_LE(mud->color.a, 0.0f + 1e-6f);
    // The finger is still down, so the dust has to stop because the broom left the mud, not
    // because it was let go.
    w->touchMoveTo({-5.0f, 3.5f, 0.0f});
    w->frames(5);
    EXPECT_FALSE(dust->isPlaying());
    // The name is logged twice for the whole rub, however many wipes it took.
    EXPECT_EQ(logCount("Puddle"), 2);
    w->touchUp();
    w->seconds(0.5f);
}

TEST_F(AmbientToys, ShearsCutOnlyWhileHeld) {
    Node* shears = w->node("/Shears");
    auto* wool = w->node("/Wool")->getComponent<SkinnedSpriteMesh>();
    auto* tufts = w->node("/Shears/Tufts")->getComponent<ParticleSystem>();
    auto* trimmer = shears->getComponent<Trimmer>();
    const Vec3 home = shears->position();
    w->touchDownAt(home);
    w->frames(1);
    EXPECT_TRUE(trimmer->isAllow);
    EXPECT_EQ(logCount("down"), 1);
    for (int i = 1; i <= 10; ++i) {
        w->touchMoveTo(home + (w->node("/Wool")->position() - home) * (static_cast<float>(i) / 10.0f));
        w->frames(1);
    }
    // The finger holds still over the wool, so the cutting must go on by contact alone; more than
    // five steps are expected.
    w->seconds(0.3f);
    EXPECT_TRUE(tufts->isPlaying());
    const float cut = wool->color.a;
    EXPECT_LT(cut, 1.0f - 5 * Trimmer::kStep);
    // Cutting may lower the alpha but must leave the colour as it was.
    EXPECT_FLOAT_EQ(wool->color.r, 1.0f);
    w->touchUp();
    w->frames(1);
    EXPECT_FALSE(trimmer->isAllow);
    EXPECT_EQ(logCount("up"), 1);
    // Gives the released shears time to come to rest before their position is used below.
    w->seconds(1.0f);

    // Wool that comes to shears lying on the grass is not cut, and leaving always stops the tufts.
    Node* woolNode = w->node("/Wool");
    const float before = wool->color.a;
    // Started by hand because nothing is being cut now. Without this the tufts would already be
    // stopped, and the last check would pass without testing anything.
    tufts->Play();
    woolNode->setPosition(shears->position());
    w->seconds(0.3f);
    EXPECT_EQ(wool->color.a, before);
    woolNode->setPosition({-1.0f, 3.0f, 0.0f});
    w->seconds(0.1f);
    EXPECT_FALSE(tufts->isPlaying());
}

TEST_F(AmbientToys, SprayRunsOnlyWhilePressed) {
    auto* mist = w->node("/SprayCan/Mist")->getComponent<ParticleSystem>();
    w->touchDownAt(w->node("/SprayCan")->position());
    // Held for three frames before the mist is checked; after the release a single frame must be
    // enough to stop it.
    w->frames(3);
    EXPECT_TRUE(mist->isPlaying());
    w->touchUp();
    w->frames(1);
    EXPECT_FALSE(mist->isPlaying());
}

}  // namespace
}  // namespace playset
