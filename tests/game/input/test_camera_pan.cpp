// The camera pan: a drag on empty scene slides the camera sideways within the background's edges.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <ostream>
#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "engine/render/Renderer.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

class CameraPan : public ::testing::Test {
protected:
    // The fixture with its 24 x 10 background stretched sideways by `bgScaleX`.
    static std::string scene(float bgScaleX, float cameraZ = -10.0f) {
        json j = json::parse(test::fixture("drag_camera.json"));
        j["nodes"][0]["position"] = json::array({0.0f, 0.0f, cameraZ});
        j["nodes"][1]["scale"] = json::array({bgScaleX, 1.0f, 1.0f});
        return j.dump();
    }
    // A finger drag in screen pixels, one move per frame.
    static void swipe(World& w, Vec2 from, Vec2 by, int steps = 5) {
        w.touchDown(from);
        w.frames(1);
        for (int i = 1; i <= steps; ++i) {
            w.touchMove(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
            w.frames(1);
        }
    }
};

struct PanCase {
    const char* what;
    float bgScaleX;
    float dragPixels;  // + to the right
    float cameraX;
};
std::ostream& operator<<(std::ostream& o, const PanCase& c) { return o << c.what; }

class PanTable : public CameraPan, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanTable, CameraFollowsTheDragWithinTheLimits) {
    const PanCase& c = GetParam();
    World w(scene(c.bgScaleX));
    w.frames(1);
    swipe(w, {900, 600}, {c.dragPixels, 40});
    Node* cam = w.node("/Main Camera");
    EXPECT_NEAR(cam->position().x, c.cameraX, 1e-4f) << c.what;
    EXPECT_EQ(cam->position().y, 0.0f) << c.what;  // never vertical
    w.touchUp();
    w.frames(1);
}

// 80 px per world unit; the view is 15 units wide, so a 24-unit background allows x in [-4.5, 4.5].
INSTANTIATE_TEST_SUITE_P(
    Cases, PanTable,
    ::testing::Values(PanCase{"100 px right moves the camera 1.25 left", 1.0f, 100, -1.25f},
                      PanCase{"200 px left moves it 2.5 right", 1.0f, -200, 2.5f},
                      PanCase{"a long drag right stops at the left limit", 1.0f, 800, -4.5f},
                      PanCase{"a long drag left stops at the right limit", 1.0f, -800, 4.5f},
                      PanCase{"a background as wide as the view holds the camera", 15.0f / 24.0f, 300, 0.0f},
                      PanCase{"narrower background: asked x below the left limit takes it", 0.5f, 100, 1.5f},
                      PanCase{"narrower background: otherwise the right limit", 0.5f, -300, -1.5f}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(CameraPan, LimitsComeFromTheBackgroundAndTheViewWidth) {
    World w(scene(0.5f));
    w.frames(1);
    auto* pan = CameraController::instance.get();
    ASSERT_TRUE(pan);
    EXPECT_FLOAT_EQ(pan->minimum_CameraX, 1.5f);
    EXPECT_FLOAT_EQ(pan->maximum_CameraX, -1.5f);
}

TEST_F(CameraPan, EveryPanStepPutsTheCameraAtDepthMinusTen) {
    World w(scene(1.0f, -3.0f));
    w.frames(1);
    swipe(w, {900, 600}, {50, 0});
    EXPECT_EQ(w.node("/Main Camera")->position().z, -10.0f);
}

TEST_F(CameraPan, DragStartingOnAToyMovesTheToyNotTheCamera) {
    World w(scene(1.0f));
    w.frames(1);
    swipe(w, {600, 400}, {160, 0});  // the toy lies at the centre of the screen
    EXPECT_EQ(w.node("/Main Camera")->position().x, 0.0f);
    EXPECT_NEAR(w.node("/Toy")->position().x, 2.0f, 1e-4f);
    w.touchUp();
    w.frames(5);
}

TEST_F(CameraPan, DragStartingOnAButtonDoesNotPan) {
    World w(scene(1.0f));
    w.frames(1);
    swipe(w, {100, 100}, {300, 0});
    EXPECT_EQ(w.node("/Main Camera")->position().x, 0.0f);
}

TEST_F(CameraPan, LockedPanHoldsTheCameraAndJumpsToTheWholeMoveWhenFreed) {
    World w(scene(1.0f));
    w.frames(1);
    swipe(w, {900, 600}, {40, 0}, 1);
    EXPECT_NEAR(w.node("/Main Camera")->position().x, -0.5f, 1e-4f);
    CameraController::stop = true;
    w.touchMove({980, 600});
    w.frames(1);
    EXPECT_NEAR(w.node("/Main Camera")->position().x, -0.5f, 1e-4f);
    CameraController::stop = false;
    w.frames(1);
    EXPECT_NEAR(w.node("/Main Camera")->position().x, -1.0f, 1e-4f);
}

TEST_F(CameraPan, APanPointThatIsNoNumberLeavesTheCameraWhereItWas) {
    World w(scene(1.0f));
    w.frames(1);
    swipe(w, {900, 600}, {80, 0}, 1);
    const float x = w.node("/Main Camera")->position().x;
    w.touchMove({std::numeric_limits<float>::quiet_NaN(), 600});
    w.frames(1);
    w.touchMove({-std::numeric_limits<float>::infinity(), 600});
    w.frames(1);
    EXPECT_EQ(w.node("/Main Camera")->position().x, x);
    w.touchMove({1000, 600});
    w.frames(1);
    EXPECT_NEAR(w.node("/Main Camera")->position().x, -1.25f, 1e-4f);  // the pan goes on from real points
}

// The sandbox: a 24 x 10 background under a camera of orthographic size 5.
struct ResizeCase {
    const char* what;
    ScreenSize before;
    float panBefore;  // pixels, + to the right, dragged at the old size
    ScreenSize after;
    float cameraAfterResize;
    float afterDragRight, afterDragLeft;  // long drags at the new size
};
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.what; }

class PanAfterResize : public CameraPan, public ::testing::WithParamInterface<ResizeCase> {
protected:
    static float cameraX(World& w) { return w.node("/Main Camera")->position().x; }
    // Three long drags across the top of the screen, where the sandbox shows only its wall.
    static void longDrag(World& w, float dx) {
        const auto s = w->screen();
        const Vec2 from(s.width * 0.5f - dx * 0.5f, s.height - 20.0f);
        for (int i = 0; i < 3; ++i) {
            swipe(w, from, {dx, 0});
            w.touchUp();
            w.frames(5);
        }
    }
};

TEST_P(PanAfterResize, LimitsFollowTheScreenAndTheCameraStaysInside) {
    const ResizeCase& c = GetParam();
    EngineConfig config;
    config.screen = c.before;
    auto w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "sandbox.json", config);
    w->frames(1);
    if (c.panBefore != 0.0f) longDrag(*w, c.panBefore);
    w->engine().screen() = c.after;  // the window is resized
    w->frames(1);
    EXPECT_NEAR(cameraX(*w), c.cameraAfterResize, 1e-4f);
    longDrag(*w, 2.0f * c.after.width);
    EXPECT_NEAR(cameraX(*w), c.afterDragRight, 1e-4f);
    longDrag(*w, -2.0f * c.after.width);
    EXPECT_NEAR(cameraX(*w), c.afterDragLeft, 1e-4f);
    EXPECT_EQ(w->node("/Main Camera")->position().y, 0.0f);
}

// Half the view's width is 5 x width / height; the background spans x in [-12, 12].
INSTANTIATE_TEST_SUITE_P(
    Sandbox, PanAfterResize,
    ::testing::Values(
        // 700 x 700: the view is 10 wide, so the camera reaches x = -7 and 7, the background's ends.
        ResizeCase{"SquareWindowReachesBothEnds", {1200, 800}, 0, {700, 700}, 0.0f, -7.0f, 7.0f},
        ResizeCase{"ShrinkingTheViewLeavesTheCameraWhereItIs", {1200, 800}, -2000, {700, 700}, 4.5f, -7.0f, 7.0f},
        // Back to 1200 x 800 with the camera at 7: it comes inside the limits [-4.5, 4.5].
        ResizeCase{"WideningPullsTheCameraInside", {700, 700}, -2000, {1200, 800}, 4.5f, -4.5f, 4.5f},
        // 1500 x 600 shows 25 units of a 24-unit background: the limits cross (0.5 and -0.5), and
        // the camera goes to the background's centre; a pan step takes one of the two limits.
        ResizeCase{"ViewWiderThanTheBackgroundCentresTheCamera", {1200, 800}, -2000, {1500, 600}, 0.0f, 0.5f, -0.5f}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(CameraPan, AWindowOpenedAtASizeHasItsLimitsFromTheStart) {
    EngineConfig config;
    config.screen = ScreenSize{700, 700};
    auto w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "sandbox.json", config);
    w->frames(1);
    auto* pan = CameraController::instance.get();
    ASSERT_TRUE(pan);
    EXPECT_FLOAT_EQ(pan->minimum_CameraX, -7.0f);
    EXPECT_FLOAT_EQ(pan->maximum_CameraX, 7.0f);
}

// The house's view is authored at its left end for 1200 x 800; opened on a wider window it
// must start on the background, not show blank space past its left edge.
TEST_F(CameraPan, AnAuthoredViewStartsInsideTheLimitsOfAWiderWindow) {
    EngineConfig config;
    config.screen = ScreenSize{1500, 600};
    auto w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "house.json", config);
    w->frames(1);
    auto* pan = CameraController::instance.get();
    ASSERT_TRUE(pan);
    EXPECT_FLOAT_EQ(pan->minimum_CameraX, -7.5f);  // a 40-unit background, a view 25 wide
    EXPECT_FLOAT_EQ(w->node("/Main Camera")->position().x, -7.5f);
}

}  // namespace
}  // namespace playset
