// The item mover driven by a finger: which object a touch picks, how it is carried, and how the
// release hands it over.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "support/CaseNames.h"
#include "support/World.h"

namespace playset {

// Stands in for the character bar: takes whatever is carried when the finger lifts.
class CarryThief : public Behaviour {
public:
    // The same ended event also starts the mover's release, so the theft falls inside the wait
    // before the object is handed over. Subscribing in onEnable and unsubscribing in onDisable
    // with the same pair keeps the static event from calling a component that is gone.
    void onEnable() override { MainScript::OnMouseEnded.subscribe(this, &CarryThief::take); }
    void onDisable() override { MainScript::OnMouseEnded.unsubscribe(this, &CarryThief::take); }
    void take() {
        // Saved before the reset, because selectedItem is the shared static handle and is empty
        // afterwards. The emptied handle is how the release finds out that the object now belongs
        // to someone else.
        taken = ItemMover::selectedItem.get();
        ItemMover::selectedItem.reset();
    }
    Node* taken = nullptr;
    static void describe(Fields<CarryThief>&) {}
};
PLAYSET_COMPONENT(CarryThief)

namespace {

using test::World;

class ItemMoverTest : public ::testing::Test {
protected:
    // An empty handle becomes an empty name, so one string comparison covers both a carried object
    // and no object, without dereferencing null.
    static std::string carriedName() {
        Node* n = ItemMover::selectedItem.get();
        return n ? n->name : "";
    }
    static void expectNear(Vec3 got, Vec3 want) {
        EXPECT_NEAR(got.x, want.x, 1e-3f);
        EXPECT_NEAR(got.y, want.y, 1e-3f);
        EXPECT_NEAR(got.z, want.z, 1e-3f);
    }
};

struct PickCase {
    const char* what;
    // World units, not pixels; the tests hand it to touchDownAt.
    Vec3 touch;
    const char* picked;  // "" = nothing
};
// GoogleTest finds this by argument-dependent lookup and prints the case's description instead of
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& o, const PickCase& c) { return o << c.what; }

class PickTable : public ItemMoverTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTable, TouchPicksTheTopmostDraggableUnderTheFinger) {
    const PickCase& c = GetParam();
    World w(test::fixture("drag_pick.json"));
    // One frame runs before the touch so the scene is up, and one after it so the dispatcher can
    // raise the event and the mover can answer.
    w.frames(1);
    w.touchDownAt(c.touch);
    w.frames(1);
    EXPECT_EQ(carriedName(), c.picked) << c.what;
    // Wrapped in std::string so that the texts are compared; two plain char pointers would compare
    // addresses.
    const bool picked = std::string(c.picked) != "";
    // Both locks have to agree with the pick: the camera must not pan under a carried object, and
    // the mover must not start a second pick. A touch that picks nothing leaves both open.
    EXPECT_EQ(CameraController::stop, picked) << c.what;
    EXPECT_EQ(ItemMover::instance->stop, picked) << c.what;
    if (picked) {
        // The search includes child renderers, so a picture made of several parts has to move to
        // the drag layer as a whole.
        for (auto* sr : ItemMover::selectedItem->getComponentsInChildren<SpriteRenderer>())
            EXPECT_EQ(sr->sortingLayerName, "Drag_Layer") << c.what;
        // A carried object hangs from no parent, so its local and world positions are the same
        // during the carry.
        EXPECT_EQ(ItemMover::selectedItem->parent(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickTable,
    ::testing::Values(
        PickCase{"equal orders: the collider the query returns first", {-3, 0, 0}, "TieFirst"},
        PickCase{"the larger highest order wins", {0.15f, 0, 0}, "Over"},
        PickCase{"a locked object above does not hide a draggable one", {3, 0, 0}, "Draggable"},
        PickCase{"an object whose highest order is -100 is never picked", {6, 0, 0}, ""},
        PickCase{"the highest order may come from a child renderer", {0, 3, 0}, "Tall"},
        PickCase{"a touch on a button picks nothing", {-6.5f, -3.5f, 0}, ""},
        PickCase{"just under 0.1 from the shape still picks", {-3.54f, 0, 0}, "TieFirst"},
        PickCase{"0.1 or more from every shape picks nothing", {-3.56f, 0, 0}, ""}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ItemMoverTest, CarriedObjectKeepsItsGripOffsetAndItsWholePictureOnTheBackground) {
    World w(test::fixture("drag_pick.json"));
    Node* over = w.node("/Over");
    w.frames(1);
    // "Over" has its middle at x = 0.3, so this touch grips it 0.15 left of the middle. The offset
    // is kept: with the finger at 2.15 the object stands at 2.3, and with the finger at -1.85 at
    // -1.7.
    w.touchDownAt({0.15f, 0, 0});
    w.frames(1);
    w.touchMoveTo({2.15f, 1, 0});
    w.frames(1);
    expectNear(over->position(), {2.3f, 1, 0});
    EXPECT_EQ(over->localScale(), Vec3(1.0f));  // the default keeps its size for the whole carry

    // The block's picture is 0.9 high: its edge, not its middle, stops at the background's top
    // (y = 5) and bottom (y = -5), so it is never let go half off the screen.
    w.touchMoveTo({-1.85f, 9, 0});
    w.frames(1);
    // Half of 0.9 is 0.45, so the middle stops at 5 - 0.45 = 4.55 although the finger is at 9.
    // Height is limited on its own; x still follows the finger.
    expectNear(over->position(), {-1.7f, 4.55f, 0});
    w.touchMoveTo({-1.85f, -9, 0});
    w.frames(1);
    expectNear(over->position(), {-1.7f, -4.55f, 0});
}

TEST_F(ItemMoverTest, CarryStopsAtTheEndsOfTheBackgroundWithTheWholePictureOnIt) {
    World w(test::fixture("drag_pick.json"));
    w.frames(1);
    // Pan to the right end of the 24-unit background, as a finger swiping left does.
    w.drag({7, -4.5f, 0}, {-7, -4.5f, 0}, 20);
    w.seconds(0.2f);
    // An ASSERT, since the pixel used below means x = 12 only with the camera here: the view is 15
    // units wide, and 4.5 + 7.5 = 12.
    ASSERT_NEAR(w.node("/Main Camera")->position().x, 4.5f, 1e-3f);
    Node* block = w.node("/Draggable");
    w.touchDownAt({2.6f, 0, 0});  // near the block's left edge: its middle is 0.4 right of the finger
    w.frames(1);
    ASSERT_EQ(carriedName(), "Draggable");
    w.touchMove({1199, 400});  // the screen's right edge is the background's right end, x = 12
    w.frames(1);
    // With the 0.4 grip offset the middle would land near 12.4. It is held at 12 - 0.45 = 11.55,
    // so the limit applies to the object's edge after the offset is added, not to the finger.
    expectNear(block->position(), {11.55f, 0, 0});
    w.touchUp();
    // Half a second outlasts the release, so the next check covers the place where the block was
    // put down as well as the carry.
    w.seconds(0.5f);
    EXPECT_LE(block->getComponent<SpriteRenderer>()->bounds().max().x, 12.0f + 1e-3f);

    // And at the left end as well.
    w.drag({-4, -4.5f, 0}, {10, -4.5f, 0}, 20);
    w.drag({-4, -4.5f, 0}, {10, -4.5f, 0}, 20);
    w.seconds(0.2f);
    ASSERT_NEAR(w.node("/Main Camera")->position().x, -4.5f, 1e-3f);
    // Gripped exactly at its middle, so the offset is zero. Pixel 0 is x = -4.5 - 7.5 = -12, where
    // an unlimited carry would leave half of the picture outside.
    w.touchDownAt(w.node("/TieFirst")->position());
    w.frames(1);
    w.touchMove({0, 400});
    w.frames(1);
    EXPECT_NEAR(w.node("/TieFirst")->getComponent<SpriteRenderer>()->bounds().min().x, -12.0f, 1e-3f);
}

struct ScaleCase {
    float y;
    // Expected local scale, the same in x and y. The cases fit a straight line from 0.5 at y = 0
    // to 1 at y = -2, so y = -1 gives 0.75. Above and below that stretch the scale stays at the
    // nearer end.
    float scale;
};
std::ostream& operator<<(std::ostream& o, const ScaleCase& c) { return o << "y = " << c.y; }

class HeightScaling : public ItemMoverTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(HeightScaling, CarryGrowsTheObjectTowardTheBottomWhenTheEffectIsOn) {
    // The fixture is changed as parsed JSON in memory, so the file shared with the other tests
    // stays as it is.
    json j = json::parse(test::fixture("drag_pick.json"));
    for (auto& n : j["nodes"]) {
        if (n["name"] == "ItemMover") n["components"][0]["useScalingEffect"] = false;
        // Starting at half size leaves room to grow up to full size; an object already at 1 would
        // show no difference.
        if (n["name"] == "Over") n["scale"] = 0.5;
    }
    World w(j.dump());
    w.frames(1);
    // This is the middle of "Over", so there is no grip offset and the height given to the finger
    // is also the height of the object.
    w.touchDownAt({0.3f, 0, 0});
    w.frames(1);
    w.touchMoveTo({0.3f, GetParam().y, 0});
    w.frames(1);
    EXPECT_NEAR(w.node("/Over")->localScale().x, GetParam().scale, 1e-4f);
    EXPECT_NEAR(w.node("/Over")->localScale().y, GetParam().scale, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeightScaling,
                         ::testing::Values(ScaleCase{2.0f, 0.5f}, ScaleCase{0.0f, 0.5f}, ScaleCase{-1.0f, 0.75f},
                                           ScaleCase{-2.0f, 1.0f}, ScaleCase{-3.0f, 1.0f}),
                         [](const auto& info) { return test::caseName("AtY", info.param.y); });

TEST_F(ItemMoverTest, ReleaseWaitsAFewFramesDuringWhichNoNewPickStartsThenFreesTheLocks) {
    World w(test::fixture("drag_pick.json"));
    Node* over = w.node("/Over");
    int ended = 0;
    // Counts the hand-over itself, which has to come once per release and not before the wait
    // ends.
    over->getComponent<Interactable>()->OnTouchEnded.subscribe([&] { ++ended; });
    w.frames(1);
    w.touchDownAt({0.3f, 0, 0});
    w.frames(1);
    w.touchMoveTo({2, 1.5f, 0});
    w.frames(1);
    w.touchUp();
    w.frames(1);
    EXPECT_EQ(ended, 0);  // still waiting
    w.touchDownAt({3, 0, 0});  // on "Draggable", inside the wait
    w.frames(1);
    EXPECT_EQ(carriedName(), "Over");  // still the released one, until the wait is over
    // Together with the two single frames above, five frames have passed since the finger lifted,
    // enough for the wait to end.
    w.frames(3);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(carriedName(), "");
    EXPECT_FALSE(CameraController::stop);
    EXPECT_FALSE(ItemMover::instance->stop);
    // The second finger is still down here. Its touch began inside the wait, so it must not turn
    // into a pick later, once the locks are free.
    EXPECT_EQ(w.node("/Draggable")->position(), Vec3(3, 0, 0));
    // Nothing under or below it: home again, back on the world layer with its own order.
    expectNear(over->position(), {0.3f, 0, 0});
    auto* sr = over->getComponent<SpriteRenderer>();
    EXPECT_EQ(sr->sortingLayerName, "Default");
    EXPECT_EQ(sr->sortingOrder, 20);
}

TEST_F(ItemMoverTest, CancelledTouchKeepsTheObjectCarriedUntilTheNextTouchEnds) {
    World w(test::fixture("drag_pick.json"));
    Node* over = w.node("/Over");
    w.frames(1);
    w.touchDownAt({0.3f, 0, 0});
    w.frames(1);
    // A cancelled touch raises no ended event, so no release starts: the object stays in hand and
    // the locks stay closed, however many frames pass.
    w->inputDevice().touchCancel(0);
    w.frames(10);
    EXPECT_EQ(ItemMover::selectedItem, over);
    EXPECT_TRUE(CameraController::stop);
    w.touchDownAt({3, 0, 0});  // a new touch picks nothing while the lock holds
    w.frames(1);
    EXPECT_EQ(ItemMover::selectedItem, over);
    // The release does not ask which touch picked the object up. The end of this unrelated touch
    // is enough to send "Over" home and open the locks.
    w.touchUp();
    w.frames(5);
    EXPECT_FALSE(ItemMover::selectedItem);
    EXPECT_FALSE(CameraController::stop);
    expectNear(over->position(), {0.3f, 0, 0});
}

TEST_F(ItemMoverTest, TouchThatPicksNothingStillClearsTheLocksAfterTheWait) {
    World w(test::fixture("drag_pick.json"));
    w.frames(1);
    // Set by hand, so the lock does not come from a pick of the mover. The release has to clear it
    // even though nothing is being carried.
    CameraController::stop = true;  // a prop had taken the pan
    w.touchDownAt({5, 4, 0});
    w.frames(1);
    w.touchUp();
    w.frames(5);
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(ItemMoverTest, ObjectTakenDuringTheWaitIsLeftAlone) {
    json j = json::parse(test::fixture("drag_pick.json"));
    // The extra node puts a CarryThief in the scene; it subscribes when enabled and acts as soon
    // as the finger lifts.
    j["nodes"].push_back({{"name", "Bar"}, {"components", json::array({{{"type", "CarryThief"}}})}});
    World w(j.dump());
    Node* over = w.node("/Over");
    int ended = 0;
    over->getComponent<Interactable>()->OnTouchEnded.subscribe([&] { ++ended; });
    w.frames(1);
    w.touchDownAt({0.3f, 0, 0});
    w.frames(1);
    w.touchMoveTo({2, 1.5f, 0});
    w.frames(1);
    w.touchUp();
    w.frames(6);
    EXPECT_EQ(w.node("/Bar")->getComponent<CarryThief>()->taken, over);
    // The release raises OnTouchEnded for the object it still holds after the wait. With the
    // handle emptied it must skip the hand-over and still open the pan lock.
    EXPECT_EQ(ended, 0);
    expectNear(over->position(), {2, 1.5f, 0});  // not settled, not sent home
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(ItemMoverTest, ObjectDestroyedWhileCarriedOnlyClearsTheLocks) {
    World w(test::fixture("drag_pick.json"));
    w.frames(1);
    w.touchDownAt({0.3f, 0, 0});
    w.frames(1);
    // The handle held by the mover does not keep the node alive. The move and the lift that follow
    // therefore run with no object, and must neither touch the old node nor leave the locks
    // closed.
    w->destroy(w.node("/Over"));
    w.touchMoveTo({2, 1.5f, 0});
    w.frames(1);
    w.touchUp();
    w.frames(5);
    EXPECT_FALSE(ItemMover::selectedItem);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_FALSE(ItemMover::instance->stop);
}

TEST_F(ItemMoverTest, TrayCarryingItsOwnAreaCannotReceiveWhileCarriedAndCanAgainAfter) {
    json j = json::parse(test::fixture("drag_pick.json"));
    j["nodes"].push_back(json::parse(R"({"name": "Tray", "position": [-3, 3, 0], "components": [
        {"type": "SpriteRenderer", "sprite": "sandbox/block.svg", "sortingOrder": 3},
        {"type": "BoxCollider2D", "size": [0.9, 0.9]}, {"type": "Interactable"}],
      "children": [{"name": "TrayArea", "components": [{"type": "BoxCollider2D", "size": [0.9, 0.9]},
        {"type": "PlacingObjectData"}]}]})"));
    World w(j.dump());
    auto* area = w.node("/Tray/TrayArea")->getComponent<PlacingObjectData>();
    w.frames(1);
    ASSERT_TRUE(area->myCollider2D);
    EXPECT_TRUE(area->myCollider2D->isTrigger);
    // The tray's middle is at y = 3 and its half height is 0.45, so a touch at 3.3 is still on it.
    w.touchDownAt({-3, 3.3f, 0});
    w.frames(1);
    ASSERT_EQ(carriedName(), "Tray");
    // The area travels with the tray and lies right under it. With its collider left on, the tray
    // could be offered its own area as a place to land.
    EXPECT_FALSE(area->myCollider2D->enabled());
    w.touchUp();
    w.frames(5);
    // Switched back on by the release; otherwise a tray that was moved once could not take objects
    // again.
    EXPECT_TRUE(area->myCollider2D->enabled());
}

}  // namespace
}  // namespace playset
