// Where a released object settles: a point of one of its areas, an area without points, the
// ground under or below it, or home. Driven by dragging the fixture's toys with a finger.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "support/World.h"

namespace playset {

// Opens the point search to the tests.
class PointProbe : public Interactable {
public:
    using Interactable::FindNearestAvailableChildPointInArea;
    static void describe(Fields<PointProbe>& f) { f.base<Interactable>(); }
};
PLAYSET_COMPONENT(PointProbe)

namespace {

using test::World;

class Placement : public ::testing::Test {
protected:
    // Picks the object at its centre and lets go of it at `to`.
    static void carry(World& w, Node* object, Vec3 to) {
        w.drag(object->position(), to, 4);
    }
    // Compares x and y within 0.001 and leaves z out, so a change of depth along z would pass
    // unnoticed here.
    static void expectNear(Vec3 got, Vec3 want, const std::string& what = "") {
        EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
        EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    }
    static std::string parentPath(Node* n) { return n->parent() ? n->parent()->path() : ""; }
    // Returns the drag_place fixture as text with one field set on the Interactable of a named
    // node. It looks at the top-level nodes only, and a name or component it does not find leaves
    // the fixture unchanged without an error, so check the spelling when a new case seems to have
    // no effect.
    static std::string fixtureWith(const char* node, const char* field, const json& value) {
        json j = json::parse(test::fixture("drag_place.json"));
        for (auto& n : j["nodes"])
            if (n["name"] == node)
                for (auto& c : n["components"])
                    if (c["type"] == "Interactable") c[field] = value;
        return j.dump();
    }
};

struct DropCase {
    const char* what;
    Vec3 releaseAt;
    bool checkDownwards;
    const char* parent;  // path, "" for a root
    Vec3 settlesAt;
    // On the ground the order follows the height: at y -2.8 it is |500 + 280| = 780. Inside an
    // area it does not: P2 at y -1.3 would give 630 by that rule, but the case expects 300.
    int order;           // sorting order of the ball's renderer once settled
};
std::ostream& operator<<(std::ostream& o, const DropCase& c) { return o << c.what; }

class DropTable : public Placement, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTable, ReleasedBallSettles) {
    const DropCase& c = GetParam();
    World w(fixtureWith("Ball", "isCheckDownwards", c.checkDownwards));
    Node* ball = w.node("/Ball");
    w.frames(1);
    carry(w, ball, c.releaseAt);
    w.seconds(1.0f);
    EXPECT_EQ(parentPath(ball), c.parent) << c.what;
    expectNear(ball->position(), c.settlesAt, c.what);
    auto* sr = ball->getComponent<SpriteRenderer>();
    EXPECT_EQ(sr->sortingOrder, c.order) << c.what;
    EXPECT_EQ(sr->sortingLayerName, "Default") << c.what;
    EXPECT_EQ(ball->localScale(), Vec3(1.0f)) << c.what;
}

// Background 10 high: depth order of height y is |500 - trunc(100 y)|; the ground node is at -3.3,
// the floor line a falling ball comes to stand on with its bottom edge (its middle at -2.8).
INSTANTIATE_TEST_SUITE_P(
    Cases, DropTable,
    ::testing::Values(
        DropCase{"over an area: the nearest free point", {-3.2f, -1.2f, 0}, true, "/Basket/P2", {-3, -1.3f, 0}, 300},
        DropCase{"over an area without points: rests where it is", {4.3f, -1.4f, 0}, true, "/Box", {4.3f, -1.4f, 0}, 400},
        DropCase{"on the ground: stays, depth from its height", {2, -4.005f, 0}, true, "", {2, -4.005f, 0}, 900},
        DropCase{"in the air: falls onto the ground below", {-9.5f, 1, 0}, true, "", {-9.5f, -2.8f, 0}, 780},
        DropCase{"in the air, no downward search: falls too", {-9.5f, 1, 0}, false, "", {-9.5f, -2.8f, 0}, 780},
        DropCase{"an area of its own below takes it", {-4, 1, 0}, true, "/Basket/P1", {-4, -1.3f, 0}, 300},
        DropCase{"without the downward search it falls past that area", {-4, 1, 0}, false, "", {-4, -2.8f, 0}, 780},
        DropCase{"an area it does not list is not used", {-8, -1.5f, 0}, true, "", {-8, -2.8f, 0}, 780},
        DropCase{"a full area is passed over", {0, 2.5f, 0}, true, "", {0, -2.8f, 0}, 780},
        DropCase{"nothing under or below: back home", {11, 1, 0}, true, "", {-1, 0.5f, 0}, 10},
        DropCase{"area and ground at once: the area", {8, -3.9f, 0}, true, "/FloorMat/M0", {8, -3.7f, 0}, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The counterpart of the table's last case: nearly the same spot over mat and ground, but with the
// mat's point taken the release has to go on to the ground instead of sending the ball home.
TEST_F(Placement, AreaAndGroundAtOnceWithTheAreaFullLeavesItOnTheGround) {
    json j = json::parse(test::fixture("drag_place.json"));
    for (auto& n : j["nodes"])
        if (n["name"] == "FloorMat") n["children"][0]["children"] = json::array({{{"name", "Rug"}}});
    World w(j.dump());
    Node* ball = w.node("/Ball");
    w.frames(1);
    carry(w, ball, {8, -3.905f, 0});
    w.seconds(1.0f);
    EXPECT_EQ(parentPath(ball), "");
    expectNear(ball->position(), {8, -3.905f, 0});
    // -3.905 times 100 is cut to -390, giving |500 + 390| = 890. The half hundredth in the height
    // keeps float rounding away from the next whole number, where the order would jump by one.
    EXPECT_EQ(ball->getComponent<SpriteRenderer>()->sortingOrder, 890);
}

// Placing has two stages: the parent changes as soon as the release runs, while OnObjectPlaced
// waits for the move to the point to end. A listener therefore cannot take the new parent as a
// sign that the object has arrived.
TEST_F(Placement, SnapRaisesObjectPlacedWithThePointWhenTheMoveEnds) {
    World w(test::fixture("drag_place.json"));
    Node* ball = w.node("/Ball");
    auto* basket = w.node("/Basket")->getComponent<PlacingObjectData>();
    std::vector<Node*> placed;
    basket->OnObjectPlaced.subscribe([&](Node* p) { placed.push_back(p); });
    w.frames(1);
    carry(w, ball, {-4.9f, -1.1f, 0});
    w.frames(4);  // the release has run; the 0.25 s move has not finished
    EXPECT_EQ(ball->parent(), w.node("/Basket/P0"));
    EXPECT_TRUE(placed.empty());
    w.seconds(0.3f);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], w.node("/Basket/P0"));
    expectNear(ball->position(), {-5, -1.3f, 0});
    EXPECT_TRUE(w->log().contains("Object is dragged inside an area"));
    // The area's own sound wins over the ball's.
    ASSERT_FALSE(w.audio().played.empty());
    EXPECT_EQ(w.audio().played.back().clip, "drop.ogg");
}

TEST_F(Placement, ObjectsFillAnAreaPointByPointAndTheNextFindsItFull) {
    World w(test::fixture("drag_place.json"));
    Node* ball = w.node("/Ball");
    Node* dancer = w.node("/Dancer");
    // The dancer's own animation could bring in the immediate seating that the Stage test covers.
    // Without it the dancer is placed by the same route as the ball.
    w.node("/Dancer")->getComponent<Interactable>()->animationToTrigger.reset();
    w.frames(1);
    carry(w, ball, {-4.9f, -1.2f, 0});
    w.seconds(0.5f);
    EXPECT_EQ(parentPath(ball), "/Basket/P0");
    // P0 is taken now: of the other two the nearer one.
    carry(w, dancer, {-4.6f, -1.2f, 0});
    w.seconds(0.5f);
    // Seen from x -4.6, P0 at -5 is 0.4 away and P1 at -4 is 0.6 away. Distance alone would pick
    // P0, so P1 shows that an occupied point is skipped.
    EXPECT_EQ(parentPath(dancer), "/Basket/P1");
}

TEST_F(Placement, ObjectDroppedBackOnItsAreaTakesItsFreedPointAgain) {
    World w(test::fixture("drag_place.json"));
    Node* left = w.node("/Shelf/S0/ShelfLeft");
    w.frames(1);
    w.touchDownAt(left->position());
    w.frames(1);
    EXPECT_EQ(left->parent(), nullptr);  // the point is free while the object is carried
    EXPECT_EQ(w.node("/Shelf/S0")->childCount(), 0u);
    w.touchMoveTo({0.3f, 2.6f, 0});  // nearer the occupied right point
    w.frames(1);
    w.touchUp();
    w.seconds(0.5f);
    EXPECT_EQ(parentPath(left), "/Shelf/S0");
    expectNear(left->position(), {-0.6f, 2.6f, 0});
}

// Such an area goes through three stages that the two waits separate: the object reaches the point
// and the event fires, it shrinks while still the point's child, and then it returns to the root
// at home with its full size.
TEST_F(Placement, ResettingAreaPlacesThenShrinksTheObjectAwayAndSendsItHome) {
    World w(test::fixture("drag_place.json"));
    Node* ball = w.node("/Ball");
    auto* shredder = w.node("/Shredder")->getComponent<PlacingObjectData>();
    int placed = 0;
    shredder->OnObjectPlaced.subscribe([&](Node*) { ++placed; });
    w.frames(1);
    carry(w, ball, {-7, 2.5f, 0});
    w.seconds(0.4f);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(parentPath(ball), "/Shredder/R0");
    EXPECT_LT(ball->localScale().x, 1.0f);
    EXPECT_EQ(ball->getComponent<Interactable>()->lastInteractedWithObject, nullptr);
    w.seconds(0.8f);
    EXPECT_EQ(parentPath(ball), "");
    expectNear(ball->position(), {-1, 0.5f, 0});
    EXPECT_EQ(ball->localScale(), Vec3(1.0f));
}

// An area with an animation takes a shorter route than the moves above: no slide to the point and
// no event. The area's isAllowToChangeAnimation acts as a lock while the object sits there, and
// picking the object up undoes the lock, the clip and lastInteractedWithObject together.
TEST_F(Placement, AnimationOnTheAreaSeatsTheObjectAtOnceWithoutPlacedEventUntilPickedAgain) {
    World w(test::fixture("drag_place.json"));
    Node* dancer = w.node("/Dancer");
    Node* stage = w.node("/Stage");
    auto* stageArea = stage->getComponent<PlacingObjectData>();
    auto* stageIt = stage->getComponent<Interactable>();
    auto* stageAnim = stage->getComponent<Animator>();
    int placed = 0;
    stageArea->OnObjectPlaced.subscribe([&](Node*) { ++placed; });
    w.frames(1);
    EXPECT_EQ(stageAnim->currentState(), "idle");
    carry(w, dancer, {6.6f, 2.3f, 0});
    w.frames(4);
    ASSERT_EQ(parentPath(dancer), "/Stage/T0");
    EXPECT_EQ(dancer->localPosition(), Vec3(0.0f));  // on the point at once, no move
    EXPECT_EQ(stageAnim->currentState(), "dance");
    EXPECT_FALSE(stageIt->isAllowToChangeAnimation);
    EXPECT_EQ(dancer->getComponent<Interactable>()->lastInteractedWithObject, stage);
    w.seconds(1.0f);
    EXPECT_EQ(placed, 0);

    // Picking it again: the area goes back to its first clip and may animate again.
    w.touchDownAt(dancer->position());
    w.frames(1);
    EXPECT_EQ(ItemMover::selectedItem, dancer);
    EXPECT_EQ(stageAnim->currentState(), "idle");
    EXPECT_TRUE(stageIt->isAllowToChangeAnimation);
    EXPECT_EQ(dancer->getComponent<Interactable>()->lastInteractedWithObject, nullptr);
    w.touchUp();
    w.frames(5);
}

// With no ground found for the fall the ball neither drops nor goes home. What matters is that the
// release still reaches its end: both stop flags must be down again, or the locks of this drag
// would outlast it.
TEST_F(Placement, GroundOutOfReachLeavesTheObjectWhereItIsAndFinishesTheRelease) {
    json j = json::parse(fixtureWith("Ball", "isCheckDownwards", false));
    for (auto& n : j["nodes"])
        if (n["name"] == "Ground") n["position"] = json::array({0, -150, 0});  // far below
    World w(j.dump());
    Node* ball = w.node("/Ball");
    w.frames(1);
    carry(w, ball, {-9.5f, 1.005f, 0});
    w.seconds(1.0f);
    expectNear(ball->position(), {-9.5f, 1.005f, 0});
    EXPECT_EQ(ball->getComponent<SpriteRenderer>()->sortingOrder, 400);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_FALSE(ItemMover::instance->stop);
}

// --- the point search on its own ---------------------------------------------------------------

struct PointCase {
    const char* what;
    float objectX;       // the object lies on the points' line at this x
    bool occupied[3];
    int parentPoint;     // the point the object is a child of, or -1
    int expected;
};
std::ostream& operator<<(std::ostream& o, const PointCase& c) { return o << c.what; }

class NearestPoint : public Placement, public ::testing::WithParamInterface<PointCase> {};

// Runs the search with no frames and no touches: the area, its points and the object are built by
// hand in an empty scene, so the result depends only on the case's positions, occupants and
// parent.
TEST_P(NearestPoint, ScoresPointsByDistanceOccupancyAndOwnership) {
    const PointCase& c = GetParam();
    World w(R"({"name": "points", "nodes": []})");
    Node* areaNode = w->createNode("Area");
    auto* box = areaNode->addComponent<BoxCollider2D>();
    auto* area = areaNode->addComponent<PlacingObjectData>();
    for (int i = 0; i < 3; ++i) {
        Node* p = w->createNode("P" + std::to_string(i), areaNode);
        p->setPosition(Vec3(static_cast<float>(i), 0, 0));
        area->arrayOfPoints.emplace_back(p);
        if (c.occupied[i]) w->createNode("Occupant", p);
    }
    Node* object = w->createNode("Object");
    auto* probe = object->addComponent<PointProbe>();
    // The search is given an index into this list and not an area, and the list holds the area's
    // collider. The single entry is why the call passes 0.
    probe->arrayOfAreasToCollideWith.emplace_back(box);
    if (c.parentPoint >= 0) object->setParent(area->arrayOfPoints[c.parentPoint].get());
    // Set after the parent, so objectX is the world position whichever point the object hangs on.
    object->setPosition(Vec3(c.objectX, 0, 0));
    EXPECT_EQ(probe->FindNearestAvailableChildPointInArea(0), c.expected) << c.what;
}

// Traced: from 1.9 the distances are 1.9, 0.9 and 0.1, so point 2. In the fourth case the object
// lies exactly on free point 0 but is a child of point 2, and 2 is still chosen although it is
// occupied. From 0.5 points 0 and 1 tie and the lower index stays. The last case takes a point 2
// units off, so closeness is a preference and not a limit at that range.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestPoint,
    ::testing::Values(PointCase{"all free: the nearest", 1.9f, {false, false, false}, -1, 2},
                      PointCase{"first occupied: the nearer of the other two", -1.0f, {true, false, false}, -1, 1},
                      PointCase{"all occupied: none", 1.0f, {true, true, true}, -1, -1},
                      PointCase{"the point it sits on wins", 0.0f, {false, false, true}, 2, 2},
                      PointCase{"equally near: the one listed first", 0.5f, {false, false, false}, -1, 0},
                      PointCase{"only the last one free", 0.0f, {true, true, false}, -1, 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace playset
