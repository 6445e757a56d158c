// Lockers as a child meets them: a fridge door that swings and an oven that swaps its pictures,
// with what they hold locked while closed and free once open.
#include "game/interaction/PlacingObjectData.h"
#include "game/props/LockerObject.h"
#include "game/shell/SoundManager.h"
#include "HouseWorld.h"

namespace playset {
namespace {

class Lockers : public test::HouseProps {
protected:
    void SetUp() override { open("house_lockers.json"); }
    LockerObject* fridge() { return w->node("/Fridge/FridgeDoor")->getComponent<LockerObject>(); }
    LockerObject* oven() { return w->node("/Oven")->getComponent<LockerObject>(); }
    bool fridgeAreaOpen() { return w->node("/Fridge/Inside")->getComponent<BoxCollider2D>()->enabled(); }
};

TEST_F(Lockers, EveryLockerStartsClosedWithItsContentsLocked) {
    EXPECT_EQ(fridge()->currentState, lockerState::close);
    EXPECT_EQ(oven()->currentState, lockerState::close);
    EXPECT_FALSE(draggable("/Fridge/Inside/P0/Milk"));
    EXPECT_FALSE(draggable("/Fridge/Inside/P1/Cheese"));
    EXPECT_FALSE(fridgeAreaOpen());
    // The oven hides its inside while closed and shows its closed picture.
    EXPECT_FALSE(w->node("/Oven/OvenInside")->activeSelf());
    EXPECT_TRUE(w->node("/Oven/Closed")->activeSelf());
    EXPECT_FALSE(w->node("/Oven/Open")->activeSelf());
}

TEST_F(Lockers, SwingingDoorFreesTheContentsOnlyWhenTheSwingEnds) {
    tap("/Fridge/FridgeDoor");
    EXPECT_EQ(fridge()->currentState, lockerState::open);
    EXPECT_TRUE(fridge()->stop);
    w->seconds(0.5f);
    EXPECT_FALSE(draggable("/Fridge/Inside/P0/Milk")) << "still swinging";
    tap("/Fridge/FridgeDoor");  // ignored while busy
    EXPECT_EQ(fridge()->currentState, lockerState::open);
    w->seconds(0.6f);
    EXPECT_FALSE(fridge()->stop);
    EXPECT_NEAR(w->node("/Fridge/FridgeDoor")->localEulerAngles().y, 135.0f, 0.1f);
    EXPECT_TRUE(draggable("/Fridge/Inside/P0/Milk"));
    EXPECT_TRUE(draggable("/Fridge/Inside/P1/Cheese")) << "freed even though the scene made it undraggable";
    EXPECT_TRUE(fridgeAreaOpen());

    // The milk can now be carried out of the open fridge.
    const Vec3 from = w->node("/Fridge/Inside/P1/Cheese")->position();
    w->drag(from, {2, -2.5f, 0}, 8);
    w->seconds(1.0f);
    EXPECT_EQ(w->node("/Fridge/Inside/P1")->childCount(), 0u);

    // Closing locks at once, before the door has moved.
    tapAt(w->node("/Fridge/FridgeDoor")->position() + Vec3(-0.3f, 0, 0));  // the swung door lies left of its hinge
    EXPECT_EQ(fridge()->currentState, lockerState::close);
    EXPECT_FALSE(draggable("/Fridge/Inside/P0/Milk"));
    EXPECT_FALSE(fridgeAreaOpen());
}

TEST_F(Lockers, OnlyTheFirstObjectOnEachPointIsLocked) {
    // "Extra" sits second on point P0, "Loose" on a child node beyond the three points.
    EXPECT_TRUE(draggable("/Fridge/Inside/P0/Extra"));
    EXPECT_TRUE(draggable("/Fridge/Inside/Shelf/Loose"));
}

TEST_F(Lockers, NothingCanBeDroppedIntoAClosedLocker) {
    Node* ball = w->node("/Ball");
    const Vec3 start = ball->position();
    w->drag(start, w->node("/Fridge/Inside/P2")->position(), 8);
    w->seconds(1.0f);
    EXPECT_EQ(w->node("/Fridge/Inside/P2")->childCount(), 0u);
    EXPECT_EQ(ball->parent(), nullptr);
}

TEST_F(Lockers, AnAngleLockerIgnoresTouchesOffItsDoorAndLeavesThePanFree) {
    tapAt({2.0f, 3.5f, 0});
    EXPECT_EQ(fridge()->currentState, lockerState::close);
    w->touchDownAt({2.0f, 3.5f, 0});
    w->frames(1);
    EXPECT_FALSE(CameraController::stop);
    w->touchUp();
    w->frames(1);
}

TEST_F(Lockers, PictureLockerOpensOnItsClosedPictureAndClosesOnItsOpenOne) {
    w->touchDownAt({4.0f, 3.0f, 0});  // above the oven's picture
    w->frames(1);
    EXPECT_FALSE(CameraController::stop) << "a touch off the picture leaves the pan free";
    w->touchUp();
    w->frames(1);
    EXPECT_EQ(oven()->currentState, lockerState::close);
    w->touchDownAt(w->node("/Oven")->position());
    w->frames(1);
    EXPECT_TRUE(CameraController::stop);
    EXPECT_TRUE(w->engine().log().contains("contains On Close"));
    w->touchUp();
    w->frames(1);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_EQ(oven()->currentState, lockerState::open);
    EXPECT_TRUE(w->node("/Oven/Open")->activeSelf());
    EXPECT_FALSE(w->node("/Oven/Closed")->activeSelf());
    EXPECT_TRUE(w->node("/Oven/OvenInside")->activeInHierarchy());
    EXPECT_TRUE(draggable("/Oven/OvenInside/Cake"));

    tapAt({5.2f, 0.5f, 0});  // on the open picture, beside the cake (a tap on the cake picks it up)
    EXPECT_TRUE(w->engine().log().contains("contains On Open"));
    EXPECT_EQ(oven()->currentState, lockerState::close);
    EXPECT_FALSE(w->node("/Oven/OvenInside")->activeSelf());
    EXPECT_FALSE(draggable("/Oven/OvenInside/Cake"));
}

TEST_F(Lockers, ACloseThatOvertakesAnOpenKeepsTheContentsLocked) {
    // Driven from outside (as a station drives its doors): open, then close half way through.
    fridge()->OpenTheLocker();
    w->seconds(0.4f);
    fridge()->CloseTheLocker();
    w->seconds(1.5f);
    EXPECT_FALSE(draggable("/Fridge/Inside/P0/Milk"));
    EXPECT_FALSE(fridgeAreaOpen());
    EXPECT_NEAR(w->node("/Fridge/FridgeDoor")->localEulerAngles().y, 0.0f, 0.1f);
    // The calls from outside leave the touch state alone.
    EXPECT_EQ(fridge()->currentState, lockerState::close);
}

TEST_F(Lockers, LockObjectsLocksAnOpenLockerForTheSaver) {
    oven()->CurrentState(lockerState::open);
    EXPECT_TRUE(draggable("/Oven/OvenInside/Cake"));
    oven()->LockObjects();
    EXPECT_FALSE(draggable("/Oven/OvenInside/Cake"));
    EXPECT_FALSE(w->node("/Oven/OvenInside")->activeSelf());
}

TEST_F(Lockers, AComponentDestroyedMidSwingLeavesItsContentsAlone) {
    tap("/Fridge/FridgeDoor");
    w->engine().destroy(fridge());
    w->seconds(1.5f);
    EXPECT_FALSE(draggable("/Fridge/Inside/P0/Milk"));
}

}  // namespace
}  // namespace playset
