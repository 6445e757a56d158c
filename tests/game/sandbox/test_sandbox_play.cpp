// The sandbox as a child plays it: every toy answers a tap, and a toy carried to an end of the
// room is let go on the floor in full view.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/InteractableEventHandler.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

// Runs the real sandbox scene and plays with its toys through touches given in world or screen
// positions. The fixture loads the scene and lets it settle for 30 frames, and two parameterised
// suites build on it: one taps a toy where it lies, the other carries a toy to an end of the room.
// Both pan the camera first where a toy or an edge would be out of reach, then compare the toy
// with its rest pose or with the room's bounds.
class SandboxPlay : public ::testing::Test {
protected:
    void SetUp() override {
        w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "sandbox.json");
        w->frames(30);
    }
    Node* toy(const std::string& name) { return w->engine().find(name); }
    Bounds pictureOf(Node* n) { return n->getComponent<SpriteRenderer>()->bounds(); }
    float floorLine() { return w->node("/Ground")->position().y; }
    float cameraX() { return w->node("/Main Camera")->position().x; }
    // A swipe across the top of the room, where no toy lies: the camera pans by it.
    void swipe(float fromPx, float toPx) {
        w->touchDown({fromPx, 700});
        w->frames(1);
        for (int i = 1; i <= 10; ++i) {
            // Moves in tenths of the way: from 600 to 1000 the finger passes 640, 680 and so on,
            // and the tenth step lands on toPx itself.
            w->touchMove({fromPx + (toPx - fromPx) * static_cast<float>(i) / 10.0f, 700});
            w->frames(1);
        }
        w->touchUp();
        w->seconds(0.2f);
    }
    int plays(const std::string& clip) {
        int n = 0;
        for (auto& p : w->audio().played) n += p.clip == clip;
        return n;
    }
    std::unique_ptr<World> w;
};

// --- a tap ---------------------------------------------------------------------------------------

struct TapCase {
    const char* toy;
    const char* sound;
    float panPx;  // a swipe first, for the toys at the left end
};
// GoogleTest finds this by its name and prints the toy in failure messages instead of the raw
// bytes of the struct.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.toy; }

class SandboxTap : public SandboxPlay, public ::testing::WithParamInterface<TapCase> {};

TEST_P(SandboxTap, ToyAnswersATapWithASoundASquashATiltAndSparklesThenSettlesBack) {
    const TapCase& c = GetParam();
    if (c.panPx != 0.0f) swipe(600.0f, 600.0f + c.panPx);
    Node* t = toy(c.toy);
    Node* home = t->parent();
    // The rest pose is copied before the touch, because the toy's answer changes the very values
    // it is later compared with.
    const Vec3 where = t->position();
    const float angle = t->eulerAngles().z;
    auto* sparkles = w->node(t->path() + "/Sparkles")->getComponent<ParticleSystem>();

    w->touchDownAt(where);
    w->frames(5);
    EXPECT_EQ(plays(c.sound), 1) << "its own sound";
    // Compares the two axes with each other, so plain growth does not pass: 1.1 by 1.1 differs by
    // 0, while 1.1 by 0.9 differs by 0.2.
    EXPECT_GT(std::abs(t->localScale().x - t->localScale().y), 0.1f) << "squashed and stretched";
    // Angles go through deltaAngle because plain subtraction fails across the full turn: 358 and 0
    // lie 2 degrees apart, not 358.
    EXPECT_GT(std::abs(deltaAngle(t->eulerAngles().z, angle)), 1.0f) << "tilting";
    EXPECT_TRUE(sparkles->isEmitting());

    w->touchUp();
    w->seconds(1.0f);
    EXPECT_FALSE(sparkles->isEmitting());
    EXPECT_EQ(t->parent(), home) << "a tap leaves the toy where it was";
    EXPECT_NEAR(t->position().x, where.x, 1e-3f);
    EXPECT_NEAR(t->position().y, where.y, 1e-3f);
    EXPECT_NEAR(deltaAngle(t->eulerAngles().z, angle), 0.0f, 1e-3f) << "upright again";
    // Rest scale is taken to be 1 rather than read beforehand, so a toy placed in the scene at
    // another scale would fail here.
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(t->localScale().y, 1.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Toys, SandboxTap,
                         ::testing::Values(TapCase{"Ball", "boing.ogg", 400}, TapCase{"HeartBlock", "knock.ogg", 400},
                                           TapCase{"StarBlock", "knock.ogg", 0}, TapCase{"Duck", "quack.ogg", 0},
                                           TapCase{"Teddy", "squeak.ogg", 0}),
                         [](const auto& info) { return std::string(info.param.toy); });

// --- the ends of the room ------------------------------------------------------------------------

struct EndCase {
    const char* label;
    const char* toy;
    float swipePx;    // pans the camera to that end
    Vec2 fingerAt;    // the screen edge the toy is carried to
    Vec2 gripFrom;    // where on the toy the finger takes it, from its middle (world units)
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.label; }

class SandboxEnds : public SandboxPlay, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SandboxEnds, ToyCarriedToTheEdgeIsLetGoOnTheFloorInFullView) {
    const EndCase& c = GetParam();
    swipe(600.0f, 600.0f + c.swipePx);
    swipe(600.0f, 600.0f + c.swipePx);
    const Bounds bg = pictureOf(w->node("/Background"));
    // The camera stops 7.5 units short of the background's edge: an edge at 20 would put it at
    // 12.5. Taking abs lets one check serve both ends, which needs a background centred on x = 0.
    ASSERT_NEAR(std::abs(cameraX()), bg.max().x - 7.5f, 1e-3f) << "the camera is at the end of the room";
    Node* t = toy(c.toy);
    // The grip lies on the side away from the edge ahead: the duck is taken left of its middle and
    // goes right, the teddy right of its middle and goes left. A toy that keeps its grip therefore
    // reaches past the finger at the edge.
    w->touchDownAt(t->position() + Vec3(c.gripFrom, 0.0f));
    w->frames(1);
    ASSERT_EQ(ItemMover::selectedItem.get(), t);
    for (int i = 1; i <= 10; ++i) {
        // The start is read again on each pass, so a step covers a share of what is left, not of
        // the whole way. With the toy centred under the finger, 1000 px shrink to 900, then 720,
        // then 504. The tenth share is the whole rest, so the finger ends exactly on fingerAt.
        const Vec2 from = w->screenOf(t->position());
        w->touchMove(from + (c.fingerAt - from) * static_cast<float>(i) / 10.0f);
        w->frames(1);
    }
    w->touchUp();
    w->seconds(1.0f);
    const Bounds b = pictureOf(t);
    EXPECT_GE(b.min().x, bg.min().x - 1e-3f);
    EXPECT_LE(b.max().x, bg.max().x + 1e-3f);
    EXPECT_NEAR(b.min().y, floorLine(), 1e-3f) << "standing on the floor, not floating beyond it";
    EXPECT_EQ(t->parent(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Room, SandboxEnds,
    ::testing::Values(EndCase{"DuckToTheRightEnd", "Duck", -900, {1199, 450}, {-0.45f, 0}},
                      EndCase{"TeddyToTheLeftEnd", "Teddy", 900, {0, 450}, {0.5f, 0.3f}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace playset
