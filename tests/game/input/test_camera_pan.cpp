// The camera pan: a drag on empty scene slides the camera sideways within the background's edges.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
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

}  // namespace
}  // namespace playset
