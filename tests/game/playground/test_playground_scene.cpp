// The shipped playground and classroom (build index 8), played in-process as a child would.
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIElements.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"
#include "support/World.h"

namespace playset::test {
namespace {

constexpr int kPlayground = 8;

class PlaygroundScene : public ::testing::Test {
protected:
    // The world begins with an empty inline scene and then loads the real one by its build index,
    // so each test plays its own fresh copy. The 1.5 seconds run the scene's opening frames before
    // the first touch.
    PlaygroundScene() : w(R"({"name": "empty", "nodes": []})") {
        w->loadSceneNow(kPlayground);
        w.seconds(1.5f);
    }
    // The rect holds x, y, width and height in x, y, z and w, so the touch lands on its centre: a
    // rect at (100, 40) sized 200 by 80 is pressed at (200, 80). A frame passes between down and
    // up so that they arrive as separate events.
    void tapButton(const std::string& path) {
        const Vec4 r = screenRectOf(w.node(path));
        w.touchDown(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f));
        w.frames(1);
        w.touchUp();
        w.frames(1);
    }
    // A swipe across the background, as a child pans the scene.
    void swipe(float fromX, float toX) {
        w.touchDown(Vec2(fromX, 500));
        // Twelve equal steps, one per frame. From 150 to 1150 the finger moves about 83 a frame,
        // and the last step lands exactly on toX because i / 12 is then 1.
        for (int i = 1; i <= 12; ++i) {
            w.touchMove(Vec2(fromX + (toX - fromX) * static_cast<float>(i) / 12.0f, 500));
            w.frames(1);
        }
        w.touchUp();
        w.seconds(0.5f);
    }
    // Takes world points, unlike swipe, which works in screen coordinates. The settle time runs
    // after the drag, so callers can look at the result early or late.
    void carry(Vec3 from, Vec3 to, float settle = 0.5f) {
        w.drag(from, to, 8);
        w.seconds(settle);
    }
    float cameraX() { return w.node("/Main Camera")->position().x; }
    World w;
};

TEST_F(PlaygroundScene, EveryRideTakesAChildFromTheBarUpAndDownAndLetsItGo) {
    tapButton("/Canvas/BarButton");
    w.seconds(1.2f);
    auto& bar = *w.node("/Main Camera/Bar")->getComponent<CharacterBarController>();
    ASSERT_TRUE(bar.isCharacterPanelOpen);
    swipe(150, 1150);  // to the far left, where the slide stands
    // Dragging the background to the right takes the camera left, hence the negative bound.
    ASSERT_LT(cameraX(), -7.0f);
    // Added to both ends of a carry, so the finger holds the kid above its origin while the origin
    // itself is aimed at the target.
    const Vec3 grip(0, 0.8f, 0);
    const struct { const char* ride; float seconds; } rides[] = {{"/Slide", 3.0f}, {"/Stairs", 3.0f}, {"/Trampoline", 1.5f}};
    // Standing points 3, 4 and 5 supply one kid to each ride in turn. Each must hold exactly one
    // child before child(0) is taken.
    int fromPoint = 3;
    for (const auto& r : rides) {
        SCOPED_TRACE(r.ride);
        Node* point = bar.arrayOfStandingPoints[static_cast<std::size_t>(fromPoint++)].get();
        ASSERT_EQ(point->childCount(), 1u);
        Node* kid = point->child(0);
        auto* cm = kid->getComponent<CharacterManager>();
        Node* spot = w.node(std::string(r.ride) + "/Spot");
        carry(kid->position() + grip, spot->position() + grip, 0.35f);
        ASSERT_EQ(kid->parent(), spot);
        EXPECT_FALSE(cm->isAllowToDrag);
        float highest = kid->position().y;
        // The peak is collected frame by frame, because the kid ends at the height it started from
        // and a single late look would miss the climb. Three seconds make 180 samples, 1.5 make
        // 90.
        for (int f = 0; f < static_cast<int>(r.seconds * 60.0f); ++f) {
            w.frames(1);
            highest = std::max(highest, kid->position().y);
        }
        w.seconds(0.3f);
        EXPECT_GT(highest, spot->position().y + 1.2f) << "it went up";
        EXPECT_NEAR(kid->position().y, spot->position().y, 0.02f) << "and came back down";
        EXPECT_TRUE(cm->isAllowToDrag);
        // Off the ride and onto the grass.
        carry(kid->position() + grip, Vec3(spot->position().x + 1.8f, -3.4f, 0) + grip, 1.0f);
        EXPECT_NE(kid->parent(), spot);
    }
    // With a start position of 0, rfind matches only a line that begins with "error"; the word
    // further along is allowed.
    for (const auto& line : w->log().lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

TEST_F(PlaygroundScene, TheClassroomBoardTipAndPencilsAllPlay) {
    swipe(1150, 150);
    swipe(1150, 150);
    ASSERT_GT(cameraX(), 7.0f);

    // A note slid across the board stays inside it.
    Node* note = w.node("/Blackboard/Note2");
    const Vec3 board = w.node("/Blackboard")->position();
    carry(note->position(), board + Vec3(2.0f, -1.0f, 0));
    EXPECT_NEAR(note->position().x, board.x + 2.0f, 0.05f);
    // The target lies well outside the board on both axes, so the note must be held at its limits,
    // 3.2 across and 2.1 up from the centre.
    w.drag(note->position(), board + Vec3(9.0f, 9.0f, 0), 8);
    w.seconds(0.3f);
    EXPECT_LE(note->position().x, board.x + 3.2f + 1e-3f);
    EXPECT_LE(note->position().y, board.y + 2.1f + 1e-3f);

    // The pen touches the sticky pad, then draws a red line across the wall.
    Node* pen = w.node("/Pen");
    Node* pad = w.node("/StickyPad");
    w.touchDownAt(pen->position());
    w.frames(1);
    const Vec3 onPad = pad->position() + Vec3(0, 0.95f, 0);  // the tip is 0.95 below the pen
    // Each step aims 30 percent of the way from the pen's present position to the pad, so the
    // approach is gradual. If the pen keeps up, about 3 percent of the gap is left after ten
    // steps, and the move after the loop closes it.
    for (int i = 1; i <= 10; ++i) {
        w.touchMoveTo(pen->position() + (onPad - pen->position()) * 0.3f);
        w.frames(1);
    }
    w.touchMoveTo(onPad);
    w.frames(2);
    // Each step adds 0.25 units of length (0.2 across, 0.15 down), so the stroke ends 2.5 units
    // from the pad.
    for (int i = 1; i <= 10; ++i) {
        w.touchMoveTo(onPad + Vec3(0.2f * static_cast<float>(i), -0.15f * static_cast<float>(i), 0));
        w.frames(1);
    }
    w.touchUp();
    w.seconds(1.0f);
    auto lines = pad->getComponentsInChildren<LineRenderer>(true);
    // The whole stroke must form one line under the pad, not one per move.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_GE(lines[0]->worldPositions().size(), 8u);

    // A pencil, held, colours the sheep's body.
    Node* body = w.node("/SheepPage/Body");
    Node* pencil = w.node("/Pencil_blue");
    carry(pencil->position(), body->position(), 1.0f);
    // The comparison is exact, so the colour must have fully arrived within the second that carry
    // waits.
    EXPECT_EQ(body->getComponent<SpriteRenderer>()->color, Color(0.31f, 0.62f, 1, 1));
    for (const auto& line : w->log().lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace playset::test
