// Doors, switchers and state changers tapped as a child taps them.
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "game/props/DoorScripts.h"
#include "game/props/StateChangerObject.h"
#include "game/props/SwitcherObject.h"
#include "HouseWorld.h"

namespace playset {
namespace {

class Taps : public test::HouseProps {
protected:
    void SetUp() override { open("house_taps.json"); }
    bool active(const std::string& path) { return w->node(path)->activeSelf(); }
    // Judged by the closed picture alone, so the tests check the open picture separately.
    bool doorOpen() { return !active("/Door/Closed"); }
    // Compares only the end of each clip path, so the folder does not matter: "click.ogg" matches
    // "sounds/click.ogg". The length test must come first, since the unsigned subtraction would
    // wrap round for a clip shorter than the ending. The count covers everything in the played
    // list, not just the latest tap.
    int playedCount(const std::string& clipEnd) {
        int n = 0;
        for (auto& p : w->audio().played)
            if (p.clip.size() >= clipEnd.size() && p.clip.compare(p.clip.size() - clipEnd.size(), clipEnd.size(), clipEnd) == 0) ++n;
        return n;
    }
};

TEST_F(Taps, DoorStartsClosedWithItsButtonHidden) {
    EXPECT_FALSE(doorOpen());
    EXPECT_FALSE(active("/Door/Open"));
    EXPECT_FALSE(active("/Canvas/Next"));
}

struct DoorCase {
    const char* what;
    Vec3 closeAt;  // offset from the door where the closing tap lands
};
// Lets the test framework print a case by its description when a check fails.
std::ostream& operator<<(std::ostream& o, const DoorCase& c) { return o << c.what; }
// Taps already brings in the framework's Test base, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DoorBoxes : public Taps, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(DoorBoxes, OpensOnTheClosedDoorAndClosesThroughEitherBox) {
    const Vec3 door = w->node("/Door")->position();
    tapAt(door + Vec3(3.0f, 0, 0));  // beside the closed door: nothing
    EXPECT_FALSE(doorOpen());
    tapAt(door);
    EXPECT_TRUE(doorOpen());
    EXPECT_TRUE(active("/Door/Open"));
    EXPECT_TRUE(active("/Canvas/Next"));
    EXPECT_FALSE(CameraController::stop) << "a door never holds the pan";
    // The closing tap lands 1.2 to the left or 0.9 to the right of the door's position, one case
    // for each box that may close it.
    tapAt(door + GetParam().closeAt);
    EXPECT_FALSE(doorOpen()) << GetParam().what;
    EXPECT_FALSE(active("/Door/Open"));
    EXPECT_FALSE(active("/Canvas/Next"));
}

// Case names may not contain spaces, so they are chosen by index instead of from the description.
// Reordering the values means changing this choice too.
INSTANTIATE_TEST_SUITE_P(Boxes, DoorBoxes,
                         ::testing::Values(DoorCase{"the open picture", {-1.2f, 0, 0}},
                                           DoorCase{"the frame only", {0.9f, 0, 0}}),
                         [](const auto& info) { return std::string(info.index == 0 ? "OpenPicture" : "FrameOnly"); });

TEST_F(Taps, AnOpenDoorStaysOpenForATapElsewhere) {
    tap("/Door");
    // This is a fixed world point, not an offset from the door.
    tapAt({4.0f, -3.0f, 0});
    EXPECT_TRUE(doorOpen());
}

TEST_F(Taps, LampShowsItsLightOnTheFirstTapAndHidesItOnTheSecond) {
    // Here touchCount is a flag that reads the opposite way to the light: false while it is lit,
    // true once the second tap has hidden it.
    auto* lamp = w->node("/Lamp")->getComponent<SwitcherObject>();
    EXPECT_FALSE(active("/Lamp/Light"));
    tap("/Lamp");
    EXPECT_TRUE(active("/Lamp/Light"));
    EXPECT_FALSE(lamp->touchCount);
    tap("/Lamp");
    EXPECT_FALSE(active("/Lamp/Light"));
    EXPECT_TRUE(lamp->touchCount);
    EXPECT_EQ(playedCount("click.ogg"), 2);
    // The switcher made its own quiet looping source, and its collider a trigger.
    EXPECT_NEAR(lamp->audioSourceObject->volume, 0.3f, 1e-6f);
    EXPECT_TRUE(w->node("/Lamp")->getComponent<BoxCollider2D>()->isTrigger);
}

// The touch is spelled out instead of using tap, because the pan hold has to be seen before the
// finger lifts. It must last through five frames of movement and be gone one frame after release.
TEST_F(Taps, SwitcherHoldsThePanWhileTheFingerIsDown) {
    w->touchDownAt(w->node("/Lamp")->position());
    w->frames(1);
    EXPECT_TRUE(CameraController::stop);
    w->touchMoveTo({-5.0f, -3.0f, 0});  // a pan attempt while holding the lamp
    w->frames(5);
    EXPECT_EQ(w->node("/Main Camera")->position().x, 0.0f);
    w->touchUp();
    w->frames(1);
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(Taps, TapRunsAndStopsItsWaterWithItsSound) {
    auto* water = w->node("/Tap/Water")->getComponent<ParticleSystem>();
    auto* source = w->node("/Tap")->getComponent<SwitcherObject>()->audioSourceObject.get();
    tap("/Tap");
    EXPECT_TRUE(water->isEmitting());
    EXPECT_TRUE(source->isPlaying());
    w->seconds(3.0f);  // loops on
    EXPECT_TRUE(water->isEmitting());
    EXPECT_TRUE(source->isPlaying());
    tap("/Tap");
    EXPECT_FALSE(water->isEmitting());
    EXPECT_FALSE(source->isPlaying());
    // Switching off also takes the clip away from the source, beyond merely stopping it.
    EXPECT_EQ(source->clip, nullptr);
}

TEST_F(Taps, BurstSwitcherPlaysOneBurstPerTapAndCutsItsSoundAfterTheCycle) {
    auto* puff = w->node("/Puff")->getComponent<SwitcherObject>();
    auto* source = puff->audioSourceObject.get();
    tap("/Puff");
    EXPECT_TRUE(puff->touchCount) << "a burst switcher stays off";
    EXPECT_TRUE(source->isPlaying());
    w->seconds(0.6f);
    tap("/Puff");          // restarts the sound; the first timer still cuts it at 1 s
    // The first tap, 0.6 seconds, the second tap and 0.45 seconds add up to about 1.1 seconds at
    // 60 frames a second. That is past the first timer's end at 1 second but well before a timer
    // from the second tap would end, at about 1.6.
    w->seconds(0.45f);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(Taps, PictureCyclesItsLooksAndWrapsAfterTheLast) {
    auto* picture = w->node("/Picture")->getComponent<StateChangerObject>();
    auto* sr = w->node("/Picture")->getComponent<SpriteRenderer>();
    const std::vector<std::string> want = {"ball", "duck", "teddy", "ball", "duck"};
    // After each tap the count is the one-based number of the look now showing, so it goes from 3
    // back to 1 and never reaches 4.
    const std::vector<int> counts = {1, 2, 3, 1, 2};
    for (std::size_t i = 0; i < want.size(); ++i) {
        tap("/Picture");
        w->seconds(0.3f);  // lets the tap sound end, so each tap's own request is heard
        EXPECT_NE(sr->sprite->path.find(want[i]), std::string::npos) << "tap " << i;
        EXPECT_EQ(picture->touchCount, counts[i]) << "tap " << i;
    }
    EXPECT_GE(playedCount("pop.ogg"), 2);
}

TEST_F(Taps, RestoredCountOfThreeShowsTheFirstLookNext) {
    auto* picture = w->node("/Picture")->getComponent<StateChangerObject>();
    // Three means the last look was showing, so the next tap has to wrap to the first and set the
    // count to 1.
    picture->touchCount = 3;
    picture->OnMouseDown();  // as the saver replays it, without a finger
    EXPECT_NE(w->node("/Picture")->getComponent<SpriteRenderer>()->sprite->path.find("ball"), std::string::npos);
    EXPECT_EQ(picture->touchCount, 1);
    EXPECT_TRUE(CameraController::stop) << "a replayed tap has no release";
}

TEST_F(Taps, RadioCyclesItsAnimationsSilently) {
    auto* anim = w->node("/Radio")->getComponent<Animator>();
    const std::size_t sounds = w->audio().played.size();
    // Idle comes last in the cycle, so the first tap already changes the animation, and the fourth
    // shows the wrap back to dance.
    const char* want[] = {"dance", "sing", "idle", "dance"};
    for (const char* state : want) {
        tap("/Radio");
        EXPECT_EQ(anim->currentState(), state);
    }
    EXPECT_EQ(w->audio().played.size(), sounds) << "no tapping sound set: silent";
}

}  // namespace
}  // namespace playset
