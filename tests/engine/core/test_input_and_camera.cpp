// The input model a finger produces frame by frame, and the camera's screen/world mapping.
#include <gtest/gtest.h>

#include "support/World.h"

namespace playset {
namespace {

using test::World;

// Touches are fed to an InputDevice, sample() turns them into one frame of Input, and the tests
// compare what a game would read in that frame. Changes made between two samples therefore show
// together or are spread over the next frames. The camera tests build a small scene instead, set
// the screen size and map points to the world and back. The last one compares sprite bounds with
// sizes worked out from the sprite and its node.
struct FrameSeen {
    int touches;
    TouchPhase phase;  // of touch 0, when there is one
    bool down, held, up;
};

TEST(InputModel, EachChangeShowsOnTheNextFrameWithOnePhasePerFrame) {
    InputDevice dev;
    Input in;
    // Each call samples, and so moves the model on by one frame; asking twice does not give the
    // same answer twice.
    auto frame = [&] {
        dev.sample(in);
        // touch(0) is read when there is a touch; otherwise Canceled fills the field and
        // expectFrame skips it.
        return FrameSeen{in.touchCount(), in.touchCount() ? in.touch(0).phase : TouchPhase::Canceled,
                         in.mouseButtonDown(0), in.mouseButton(0), in.mouseButtonUp(0)};
    };
    auto expectFrame = [&](const FrameSeen& want, const char* what) {
        const FrameSeen got = frame();
        SCOPED_TRACE(what);
        EXPECT_EQ(got.touches, want.touches);
        if (want.touches) { EXPECT_EQ(got.phase, want.phase); }
        EXPECT_EQ(got.down, want.down);
        EXPECT_EQ(got.held, want.held);
        EXPECT_EQ(got.up, want.up);
    };
    dev.touchDown(0, Vec2(100, 200));
    expectFrame({1, TouchPhase::Began, true, true, false}, "began");
    expectFrame({1, TouchPhase::Stationary, false, true, false}, "held still");
    dev.touchMove(0, Vec2(130, 200));
    expectFrame({1, TouchPhase::Moved, false, true, false}, "moved");
    // The finger went from x 100 to 130. This is read before the next sample replaces the frame.
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(30, 0));
    EXPECT_EQ(in.mousePosition(), Vec3(130, 200, 0));
    dev.touchUp(0);
    expectFrame({1, TouchPhase::Ended, false, false, true}, "ended");
    expectFrame({0, TouchPhase::Canceled, false, false, false}, "gone");
    // A tap quicker than a frame still begins, then ends, on two frames.
    dev.touchDown(0, Vec2(5, 5));
    dev.touchUp(0);
    expectFrame({1, TouchPhase::Began, true, true, false}, "quick tap begins");
    expectFrame({1, TouchPhase::Ended, false, false, true}, "quick tap ends");
}

TEST(InputModel, OnlyTheFirstFingerDrivesTheMouse) {
    InputDevice dev;
    Input in;
    // The ids 3 and 7 are not positions in the list: touch(0) below is finger 3.
    dev.touchDown(3, Vec2(10, 10));
    dev.sample(in);
    dev.touchDown(7, Vec2(500, 500));
    dev.touchMove(3, Vec2(20, 10));
    dev.sample(in);
    EXPECT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.mousePosition(), Vec3(20, 10, 0));
    dev.touchUp(7);
    dev.sample(in);
    EXPECT_TRUE(in.mouseButton(0));  // the second finger leaving does not release the mouse
    dev.touchCancel(3);
    dev.sample(in);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Canceled);
    // A cancelled touch still releases the mouse, so code waiting for the button to go up is not
    // left hanging.
    EXPECT_TRUE(in.mouseButtonUp(0));
    dev.backKey();
    dev.sample(in);
    EXPECT_TRUE(in.backKeyReleased());
    // The release lasts for one sample; the next one clears it.
    dev.sample(in);
    EXPECT_FALSE(in.backKeyReleased());
}

TEST(CameraModel, ScreenAndWorldMapBothWaysAlsoLetterboxed) {
    // An orthographicSize of 5 is half the height, so the view is 10 units high. On 1200x800 its
    // half width is 5 * 1.5 = 7.5, which around the camera at (2, 1) gives x from -5.5 to 9.5. An
    // aspect of 0 takes the screen's own shape. With 4:3 the view is 800 * 4/3 = 1066.7 pixels
    // wide, which leaves bars of 66.7.
    struct Case { int w, h; float aspect; Vec3 screen; Vec3 world; } cases[] = {
        {1200, 800, 0.0f, Vec3(600, 400, 0), Vec3(2, 1, 0)},      // the centre is the camera
        {1200, 800, 0.0f, Vec3(0, 0, 0), Vec3(2 - 7.5f, 1 - 5, 0)},  // bottom-left corner
        {1200, 800, 0.0f, Vec3(1200, 800, 0), Vec3(2 + 7.5f, 1 + 5, 0)},
        // A 4:3 view on a 3:2 screen: bars left and right, the view starts at x = 66.7.
        {1200, 800, 4.0f / 3.0f, Vec3(600.0f - 533.333f, 0, 0), Vec3(2 - 5 * 4.0f / 3.0f, 1 - 5, 0)},
        // A 3:2 view on a 4:3 screen: bars above and below.
        {1200, 900, 1.5f, Vec3(0, 50, 0), Vec3(2 - 7.5f, 1 - 5, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " aspect " << c.aspect);
        World w(R"({"name": "cam", "nodes": [{"name": "Camera", "tag": "MainCamera", "position": [2, 1, -10],
                   "components": [{"type": "Camera", "orthographicSize": 5}]}]})");
        // Set before any mapping, because the screen's size decides both the scale and the bars.
        w->screen() = ScreenSize{c.w, c.h};
        Camera* cam = w->mainCamera();
        ASSERT_NE(cam, nullptr);
        cam->aspect = c.aspect;
        const Vec3 world = cam->screenToWorld(c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-3f);
        EXPECT_NEAR(world.y, c.world.y, 1e-3f);
        // Maps back the computed point, not the one in the table. A unit is 80 pixels here, so the
        // tolerance in pixels is wider than the one in units.
        const Vec3 back = cam->worldToScreen(Vec3(world.x, world.y, 0));
        EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
    }
}

TEST(CameraModel, SpriteBoundsFollowPivotScaleAndSlicedSize) {
    World w(R"({"name": "b", "nodes": [
      {"name": "Plain", "position": [1, 1, 0], "scale": [2, 1, 1],
       "components": [{"type": "SpriteRenderer", "sprite": "common/sparkle.svg"}]},
      {"name": "Sliced", "components": [{"type": "SpriteRenderer", "sprite": "common/sparkle.svg",
       "drawMode": "Sliced", "size": [3, 0.5]}]}]})");
    auto* plain = w.node("/Plain")->getComponent<SpriteRenderer>();
    const Vec2 units = plain->sprite->sizeInUnits();
    const Bounds b = plain->bounds();
    EXPECT_NEAR(b.size.x, units.x * 2.0f, 1e-4f);
    EXPECT_NEAR(b.size.y, units.y, 1e-4f);
    // The pivot is a fraction of the width and lies at the node's x of 1, so the left edge is that
    // fraction of the scaled width away.
    EXPECT_NEAR(b.min().x, 1.0f - plain->sprite->pivot.x * units.x * 2.0f, 1e-4f);
    const Bounds s = w.node("/Sliced")->getComponent<SpriteRenderer>()->bounds();
    // A sliced sprite takes its size from the component, not from the image.
    EXPECT_NEAR(s.size.x, 3.0f, 1e-4f);
    EXPECT_NEAR(s.size.y, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace playset
