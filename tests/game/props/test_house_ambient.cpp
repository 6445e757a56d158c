// The real house living by itself: the mouse runs home, the fan turns, the balloon sways, the
// mirror and the window glint, the cat wags its tail, and hops in its basket while its ball of
// yarn is in there with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "game/activities/AmbientMotion.h"
#include "HouseWorld.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

class HouseAmbient : public test::HouseProps {
protected:
    // Loads the house from the content directory instead of a test fixture, so the node paths and
    // limits used below depend on that scene and must change along with it.
    void SetUp() override {
        w = test::World::fromFile(fs::path(PLAYSET_CONTENT_DIR) / "scenes" / "house.json");
        w->frames(2);
    }
    // Matches the whole clip name and counts from the start of the played list; each comparison
    // adds 0 or 1.
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : w->audio().played) n += p.clip == clip;
        return n;
    }
    // Turns the z angle into a signed one around zero, so 350 degrees reads as -10 and a sway to
    // both sides can be held between a negative and a positive limit.
    float angle(const std::string& path) { return deltaAngle(0.0f, w->node(path)->eulerAngles().z); }
    // The smallest and largest value `read` takes, sampled every frame for `seconds`.
    std::pair<float, float> range(float seconds, const std::function<float()>& read) {
        // The first reading is taken before any frame runs, so the result is valid even for a time
        // too short to make a frame. Four seconds add 240 more samples.
        float lo = read(), hi = lo;
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            w->frames(1);
            lo = std::min(lo, read());
            hi = std::max(hi, read());
        }
        return {lo, hi};
    }
};

// The limits and the swing work together: a motionless object could stay within its limits, but it
// would fail the least swing.
struct Motion {
    const char* label;
    const char* path;
    float lowest, highest;  // the angles it must stay within, in degrees
    float swing;            // how far it must move at least, over four seconds
};
void PrintTo(const Motion& m, std::ostream* os) { *os << m.label; }

class HouseMotions : public HouseAmbient, public ::testing::WithParamInterface<Motion> {};

TEST_P(HouseMotions, MoveByThemselvesWithinTheirAngles) {
    const Motion& m = GetParam();
    const auto [lo, hi] = range(4.0f, [&] { return angle(m.path); });
    EXPECT_GE(lo, m.lowest - 1e-3f);
    EXPECT_LE(hi, m.highest + 1e-3f);
    EXPECT_GE(hi - lo, m.swing);
}

// The fan's limits span the whole signed circle, so its real check is the swing of 300 degrees.
// The balloon may lean up to 46 degrees but need only move 4 in the time watched.
INSTANTIATE_TEST_SUITE_P(
    House, HouseMotions,
    ::testing::Values(Motion{"CatTailWags", "/PetBasket/Cat/Tail", 0.0f, 30.0f, 25.0f},
                      Motion{"BalloonSways", "/PartyBalloon", -46.0f, 46.0f, 4.0f},
                      Motion{"FanTurns", "/VentFan/Blades", -180.0f, 180.0f, 300.0f}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(HouseAmbient, GlintsBlinkOnAndOff) {
    for (const char* path : {"/MirrorSparkle0", "/MirrorSparkle1", "/WindowSparkle"}) {
        auto* picture = w->node(path)->getComponent<SpriteRenderer>();
        const auto [lo, hi] = range(4.0f, [&] { return picture->color.a; });
        // Both comparisons are exact, so the alpha must truly reach 0 and 1; a glint that only
        // dims would fail. Each one is watched for its own four seconds.
        EXPECT_EQ(lo, 0.0f) << path;
        EXPECT_EQ(hi, 1.0f) << path;
    }
}

TEST_F(HouseAmbient, TheMouseRunsHomeOnceWithItsPatter) {
    Node* mouse = w->node("/Mouse");
    auto* patter = mouse->getComponent<AudioSource>();
    const Vec3 start = mouse->position();
    // The end of the run is read from the component, so the test follows the scene if the hole is
    // moved.
    const Vec3 home = mouse->getComponent<LoopRotation>()->cpimter;
    w->seconds(2.0f);
    EXPECT_EQ(mouse->position(), start) << "it waits a moment first";
    EXPECT_FALSE(patter->isPlaying());
    w->seconds(3.0f);
    EXPECT_TRUE(patter->isPlaying()) << "little feet while it runs";
    // Five seconds in, the mouse must be strictly between start and home, which lies to the left.
    // By eight seconds it has arrived, and at fourteen it must still be there.
    EXPECT_LT(mouse->position().x, start.x);
    EXPECT_GT(mouse->position().x, home.x);
    w->seconds(3.0f);
    EXPECT_NEAR(glm::distance(mouse->position(), home), 0.0f, 1e-3f) << "at its hole";
    EXPECT_FALSE(patter->isPlaying());
    w->seconds(6.0f);
    EXPECT_NEAR(glm::distance(mouse->position(), home), 0.0f, 1e-3f) << "and it stays home";
}

TEST_F(HouseAmbient, TheCatHopsWhileItsYarnIsInTheBasket) {
    Node* cat = w->node("/PetBasket/Cat");
    auto* hop = w->node("/PetBasket")->getComponent<Animator>();
    // Kept in the basket's local space, as the later comparisons with it are.
    const Vec3 rest = cat->localPosition();
    w->node("/Main Camera")->setPosition(Vec3(-2.0f, 0.0f, -10.0f));
    w->frames(2);
    EXPECT_FALSE(hop->enabled()) << "a cat at rest";

    Node* yarn = w->node("/Yarn");
    // The yarn is let go slightly off the spot, so finding it parented there shows that the spot
    // took it in.
    w->drag(yarn->position(), w->node("/PetBasket/Cushion/BallSpot")->position() + Vec3(0.1f, 0.2f, 0.0f));
    w->seconds(0.3f);
    ASSERT_EQ(yarn->parent(), w->node("/PetBasket/Cushion/BallSpot"));
    EXPECT_EQ(plays("meow.ogg"), 1);
    w->seconds(1.0f);
    EXPECT_FALSE(hop->enabled()) << "a moment to notice it";
    EXPECT_EQ(cat->localPosition(), rest);
    // The hop is still off 1.3 seconds after the drag and on at 1.7, so the delay must end between
    // the two.
    w->seconds(0.4f);
    EXPECT_TRUE(hop->enabled());
    const auto [lo, hi] = range(1.0f, [&] { return cat->localPosition().y; });
    EXPECT_GT(hi - lo, 0.3f) << "it hops";

    // Taken away, the cat settles back down where it sat.
    w->drag(yarn->position(), Vec3(-4.5f, -3.0f, 0.0f));
    w->seconds(0.5f);
    EXPECT_NE(yarn->parent(), w->node("/PetBasket/Cushion/BallSpot"));
    EXPECT_FALSE(hop->enabled());
    // The yarn may be taken in the middle of a hop, so the cat's position has to be put back, not
    // just its animator switched off.
    EXPECT_NEAR(glm::distance(cat->localPosition(), rest), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace playset
