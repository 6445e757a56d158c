// The classroom's board, drawing tip and colouring pencils, played with a finger.
#include <gtest/gtest.h>

#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "game/activities/BlackBoardObject.h"
#include "game/activities/ChangePencilColor.h"
#include "game/activities/DotManager.h"
#include "game/input/CameraController.h"
#include "support/World.h"

namespace playset::test {
namespace {

class Boards : public ::testing::Test {
protected:
    Boards() : w(fixture("playground_boards.json")) { w.frames(2); }
    // A finger goes down at `from`, moves to each point in turn (a few frames apiece) and stays down.
    void press(Vec3 from) {
        w.touchDownAt(from);
        w.frames(1);
    }
    void moveTo(Vec3 to, int steps = 5) {
        const Vec3 from = last;
        for (int i = 1; i <= steps; ++i) {
            w.touchMoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            w.frames(1);
        }
        last = to;
    }
    void pressAt(Vec3 at) {
        press(at);
        last = at;
    }
    void lift() {
        w.touchUp();
        w.frames(1);
    }
    std::vector<LineRenderer*> lines() { return w.node("/Pad")->getComponentsInChildren<LineRenderer>(true); }
    World w;
    Vec3 last{0.0f};
};

struct Push {
    const char* name;
    Vec3 to;       // where the finger goes, far beyond an edge
    Vec3 expect;   // where the piece must stop (its position, not its picture's edge)
};

void PrintTo(const Push& p, std::ostream* os) { *os << p.name; }

class BoardPieces : public ::testing::TestWithParam<Push> {};

// The board is at (-3, 1.5), 6 wide and 4 high; NoteC starts at (-1.5, 2.5).
TEST_P(BoardPieces, APieceStaysInsideTheFrameHoweverFarTheFingerGoes) {
    World w(fixture("playground_boards.json"));
    w.frames(2);
    Node* note = w.node("/Board/NoteC");
    const Push& p = GetParam();
    w.touchDownAt(note->position());
    w.frames(1);
    EXPECT_TRUE(CameraController::stop) << "the camera holds still while a piece is held";
    for (int i = 1; i <= 10; ++i) {
        w.touchMoveTo(note->position() + (p.to - note->position()) * 0.5f);
        w.frames(1);
    }
    w.touchMoveTo(p.to);
    w.frames(2);
    EXPECT_NEAR(note->position().x, p.expect.x, 1e-4f);
    EXPECT_NEAR(note->position().y, p.expect.y, 1e-4f);
    w.touchUp();
    w.frames(1);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_NEAR(note->position().x, p.expect.x, 1e-4f) << "left where it was let go";
}

const Push kPushes[] = {
    {"Right", {9, 2.5f, 0}, {0, 2.5f, 0}},
    {"Left", {-20, 2.5f, 0}, {-6, 2.5f, 0}},
    {"Up", {-1.5f, 9, 0}, {-1.5f, 3.5f, 0}},
    {"DownStopsAboveTheLowerEdge", {-1.5f, -9, 0}, {-1.5f, 0.1f, 0}},
    {"IntoTheCorner", {20, -20, 0}, {0, 0.1f, 0}},
};
INSTANTIATE_TEST_SUITE_P(Edges, BoardPieces, ::testing::ValuesIn(kPushes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Boards, OverlappingPiecesGiveTheFirstInBoardOrderAndAPressOffThemTakesNothing) {
    Node* a = w.node("/Board/NoteA");
    Node* b = w.node("/Board/NoteB");
    const Vec3 bStart = b->position();
    pressAt(Vec3(-3.8f, 1.5f, 0));  // on both
    moveTo(Vec3(-3.3f, 2.5f, 0));
    lift();
    EXPECT_NEAR(a->position().x, -3.5f, 1e-4f);
    EXPECT_NEAR(a->position().y, 2.5f, 1e-4f);
    EXPECT_EQ(b->position(), bStart);

    const Vec3 aNow = a->position();
    pressAt(Vec3(-5.5f, 0.2f, 0));  // on the board, off every piece
    EXPECT_FALSE(w.node("/Board")->getComponent<BlackBoardObject>()->stop);
    moveTo(Vec3(-3.3f, 2.5f, 0));
    lift();
    EXPECT_EQ(a->position(), aNow);
    EXPECT_EQ(b->position(), bStart);
}

TEST_F(Boards, TheTipDrawsOnlyOnceItHasTouchedTheStickyPad) {
    Node* pen = w.node("/Pen");
    // Carried about the classroom away from the pad: no line.
    pressAt(pen->position());
    moveTo(Vec3(0, -1, 0));
    moveTo(Vec3(2, -2, 0));
    lift();
    w.seconds(1.0f);
    EXPECT_TRUE(lines().empty());

    // Carried over the pad, then off it: one red line that goes on outside the pad.
    pressAt(pen->position());
    moveTo(Vec3(-5, -2.1f, 0), 8);  // the tip, 0.4 below the pen, is on the pad
    ASSERT_EQ(lines().size(), 1u);
    LineRenderer* line = lines()[0];
    EXPECT_EQ(line->node()->parent(), w.node("/Pad"));
    EXPECT_EQ(line->color, Color(1, 0, 0, 1));
    EXPECT_EQ(line->sortingOrder, 10);
    moveTo(Vec3(-2, 0, 0), 6);
    moveTo(Vec3(0, 2, 0), 6);
    const auto pts = line->worldPositions();
    ASSERT_GE(pts.size(), 8u);
    EXPECT_NEAR(pts.back().x, 0.0f, 1e-3f);
    EXPECT_NEAR(pts.back().y, 1.6f, 1e-3f) << "the tip, not the finger";
    lift();
    const std::size_t drawn = line->worldPositions().size();
    w.frames(5);
    EXPECT_EQ(line->worldPositions().size(), drawn) << "nothing added after the finger lifts";

    // The next line, started over the pad again, is drawn above the first.
    w.seconds(1.0f);
    pressAt(pen->position());
    moveTo(Vec3(-5, -2.1f, 0), 8);
    moveTo(Vec3(-3, -1, 0), 4);
    lift();
    ASSERT_EQ(lines().size(), 2u);
    EXPECT_EQ(lines()[1]->sortingOrder, 11);
}

TEST_F(Boards, APressAnywhereStartsALineWhileTheTipRestsOnThePad) {
    Node* pen = w.node("/Pen");
    pen->setPosition(Vec3(-5, -2.1f, 0));
    w.frames(1);
    pressAt(Vec3(5, 3, 0));
    EXPECT_TRUE(lines().empty()) << "not on the press itself";
    moveTo(Vec3(5.5f, 3, 0), 1);
    EXPECT_EQ(lines().size(), 1u) << "on the first move";
    lift();
}

TEST_F(Boards, APencilColoursTheSheepOnlyWhileHeld) {
    Node* body = w.node("/Sheep/Body");
    Node* head = w.node("/Sheep/Head");
    Node* red = w.node("/RedPencil");
    const Color white = body->getComponent<SpriteRenderer>()->color;

    // Slid over the sheep without a finger on it: nothing changes.
    red->setPosition(body->position());
    w.frames(3);
    EXPECT_EQ(body->getComponent<SpriteRenderer>()->color, white);
    red->setPosition(Vec3(1, -2.5f, 0));
    w.frames(3);

    // Held and carried across the head.
    pressAt(red->position());
    EXPECT_TRUE(red->getComponent<ChangePencilColor>()->isAllow);
    moveTo(Vec3(5.5f, 0, 0), 6);  // round the body, not across it
    moveTo(head->position(), 8);
    EXPECT_EQ(head->getComponent<SpriteRenderer>()->color, Color(1, 0.2f, 0.2f, 1));
    EXPECT_EQ(body->getComponent<SpriteRenderer>()->color, white) << "not touched on the way";
    lift();
    EXPECT_FALSE(red->getComponent<ChangePencilColor>()->isAllow);
    w.seconds(1.0f);

    // The blue pencil recolours the head and colours the body; the head keeps its last colour.
    Node* blue = w.node("/BluePencil");
    pressAt(blue->position());
    moveTo(body->position(), 6);
    moveTo(head->position(), 6);
    lift();
    EXPECT_EQ(body->getComponent<SpriteRenderer>()->color, Color(0.2f, 0.3f, 1, 1));
    EXPECT_EQ(head->getComponent<SpriteRenderer>()->color, Color(0.2f, 0.3f, 1, 1));
}

}  // namespace
}  // namespace playset::test
