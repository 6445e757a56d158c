// The touch dispatcher seen from a listener: which of the three events a finger (or the mouse)
// raises, the UI guard on a beginning touch, and the published depth zero line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "support/World.h"

namespace playset {

namespace {

// A static inside the function is built on first use and shared by the listener and the tests. It
// outlives each test, so the fixture has to empty it.
std::vector<std::string>& heard() {
    static std::vector<std::string> log;
    return log;
}

}  // namespace

// Listens to the three dispatcher events the way the game's listeners do.
class TouchEar : public Behaviour {
public:
    void onEnable() override {
        MainScript::OnMouseDown.subscribe(this, &TouchEar::down);
        MainScript::OnMouseMoved.subscribe(this, &TouchEar::moved);
        MainScript::OnMouseEnded.subscribe(this, &TouchEar::ended);
    }
    void onDisable() override {
        MainScript::OnMouseDown.unsubscribe(this, &TouchEar::down);
        MainScript::OnMouseMoved.unsubscribe(this, &TouchEar::moved);
        MainScript::OnMouseEnded.unsubscribe(this, &TouchEar::ended);
    }
    void down(Vec3 p) {
        // The casts drop the fraction, so entries compare as plain text. The values are screen
        // pixels, with z given as 0.
        heard().push_back("down " + std::to_string(static_cast<int>(p.x)) + "," +
                          std::to_string(static_cast<int>(p.y)) + "," + std::to_string(static_cast<int>(p.z)));
    }
    void moved() { heard().push_back("moved"); }
    void ended() { heard().push_back("ended"); }
    static void describe(Fields<TouchEar>&) {}
};
PLAYSET_COMPONENT(TouchEar)

namespace {

using test::World;
using Heard = std::vector<std::string>;

// Edits the fixture by position: node 1 has to stay the background, because its vertical scale is
// what changes the published height. Reordering the nodes in the fixture would break this
// silently.
std::string sceneWithEar(bool withEar = true, float bgScaleY = 1.0f) {
    json j = json::parse(test::fixture("drag_pick.json"));
    j["nodes"][1]["scale"] = json::array({1.0f, bgScaleY, 1.0f});
    if (withEar) j["nodes"].push_back({{"name", "Ear"}, {"components", json::array({{{"type", "TouchEar"}}})}});
    return j.dump();
}

class TouchDispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        // Entries left by an earlier test would otherwise show up in the first take().
        heard().clear();
    }
    // Returns the log and leaves it empty in one step, so each check sees just the events raised
    // since the previous one.
    Heard take() { return std::exchange(heard(), {}); }
};

TEST_F(TouchDispatcher, FingerRaisesBeganMovedEndedOncePerFrameAndNothingWhileResting) {
    World w(sceneWithEar());
    w.frames(1);
    w.touchDown(Vec2(900, 700));
    w.frames(1);
    EXPECT_EQ(take(), (Heard{"down 900,700,0"}));
    w.frames(3);  // resting finger: stationary, nothing raised
    EXPECT_EQ(take(), Heard{});
    w.touchMove(Vec2(910, 700));
    // Two frames but one entry: the finger moves in the first and rests in the second.
    w.frames(2);
    EXPECT_EQ(take(), (Heard{"moved"}));
    w.touchUp();
    w.frames(2);
    EXPECT_EQ(take(), (Heard{"ended"}));
}

TEST_F(TouchDispatcher, TouchBeginningOnAButtonRaisesNoBeganButItsMovesAndEnd) {
    World w(sceneWithEar());
    w.frames(1);
    w.touchDown(Vec2(100, 100));  // the fixture's button covers 0..200 px in the corner
    w.frames(1);
    // The UI guard looks at the beginning of a touch. Leaving the button does not raise a late
    // began, so listeners must cope with a moved or an ended that had no down before it.
    w.touchMove(Vec2(600, 400));
    w.frames(1);
    w.touchUp();
    w.frames(1);
    EXPECT_EQ(take(), (Heard{"moved", "ended"}));
}

TEST_F(TouchDispatcher, CancelledTouchRaisesNoEnd) {
    World w(sceneWithEar());
    w.frames(1);
    w.touchDown(Vec2(900, 700));
    w.frames(1);
    // Listeners get no sign of the cancel, so state opened on down stays open until some later
    // touch ends.
    w->inputDevice().touchCancel(0);
    w.frames(3);
    EXPECT_EQ(take(), (Heard{"down 900,700,0"}));
}

TEST_F(TouchDispatcher, SecondFingerIsIgnored) {
    World w(sceneWithEar());
    w.frames(1);
    w.touchDown(Vec2(900, 700));
    w.frames(1);
    // Finger 1 goes down, moves and lifts while finger 0 rests, so any extra entry could come only
    // from the second finger.
    w->inputDevice().touchDown(1, Vec2(300, 600));
    w.frames(1);
    w->inputDevice().touchMove(1, Vec2(320, 600));
    w.frames(1);
    w->inputDevice().touchUp(1);
    w.frames(1);
    EXPECT_EQ(take(), (Heard{"down 900,700,0"}));
}

TEST_F(TouchDispatcher, MouseModeRaisesMovedInEveryHeldFrame) {
    World w(sceneWithEar());
    w->inputDevice().touchDrivesMouse = false;
    // Has to be set after the World is built, because creating the dispatcher forces touch mode.
    // The device's touch-to-mouse link is cut as well, so the mouse is driven directly.
    MainScript::instance->isTouchEnabled = false;
    w.frames(1);
    w->inputDevice().mouseDown(0, Vec2(900, 700));
    // The first frame raises down and the other two raise moved, although the pointer stands
    // still. A resting finger in touch mode raises nothing.
    w.frames(3);  // held without moving
    w->inputDevice().mouseUp(0);
    w.frames(1);
    EXPECT_EQ(take(), (Heard{"down 900,700,0", "moved", "moved", "ended"}));
}

TEST_F(TouchDispatcher, IsForcedIntoTouchModeWhenCreated) {
    json j = json::parse(sceneWithEar());
    // The dispatcher is the second component of the background node. The stored false must be
    // overridden during creation, since no frame runs before the check.
    j["nodes"][1]["components"][1]["isTouchEnabled"] = false;
    World w(j.dump());
    EXPECT_TRUE(MainScript::instance->isTouchEnabled);
}

TEST_F(TouchDispatcher, WithoutListenersATouchRaisesNothingAndNothingFails) {
    World w(sceneWithEar(false));
    w.frames(1);
    w.touchDown(Vec2(900, 700));
    w.frames(1);
    w.touchUp();
    w.frames(5);
    EXPECT_EQ(take(), Heard{});
}

TEST_F(TouchDispatcher, PublishesHalfTheBackgroundHeight) {
    // No frame is run: half of 10 x 1.2 is 6, and it has to be published by the time the scene is
    // built.
    World w(sceneWithEar(false, 1.2f));  // the 10-unit background stretched to 12
    EXPECT_FLOAT_EQ(MainScript::maxHeightFromCenter, 6.0f);
}

}  // namespace
}  // namespace playset
