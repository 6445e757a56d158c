// The chick hatchery played through its on-screen buttons: the cabinet closing and opening, the
// hatching timings, the egg sent home, the chick left where its animation put it, and the lamps
// of the temperature buttons.
#include "engine/render/Renderer.h"
#include "engine/ui/UIElements.h"
#include "game/activities/ChickMachine.h"
#include "game/props/LockerObject.h"
#include "FarmWorld.h"

namespace playset {
namespace {

// Plays the hatchery through its buttons and reads the results from the scene: eggs go into the
// nests first, OffBtn closes the cabinet and starts the sequence, and timeTo measures how long
// each stage takes. Times from successive calls must be added, as each call counts from zero.
class Hatchery : public test::FarmTest {
protected:
    void SetUp() override { open("farm_hatchery.json"); }
    void press(const std::string& button) {
        // The rectangle holds x, y, width and height, so half the size is added to reach the
        // centre: x 100 with width 40 gives 120. Touches here are in screen coordinates, unlike
        // those of tapAt. Down and up get a frame each so that both are noticed.
        const Vec4 r = w->node(button)->getComponent<Button>()->screenRect();
        w->touchDown(Vec2(r.x + r.z / 2, r.y + r.w / 2));
        w->frames(1);
        w->touchUp();
        w->frames(1);
    }
    // The cabinet's state is read from the buttons: OnBtn is shown while it is closed and OffBtn
    // while it is open.
    bool closed() { return w->node("/Canvas/OnBtn")->activeSelf(); }
    Node* place(int nest) { return w->node("/Cabinet/Nest" + std::to_string(nest) + "/Place"); }
    bool hatching(int nest) { return place(nest)->find("HatchingEgg") != nullptr; }
    void putEgg(int egg, int nest) {
        dropAt("/EggBasket/Egg" + std::to_string(egg), w->node("/Cabinet/Nest" + std::to_string(nest))->position());
        // The egg slides from the nest to its Place after the drop. A failed assertion here leaves
        // only this helper, and the calling test carries on.
        w->seconds(0.5f);
        ASSERT_EQ(place(nest)->childCount(), 1u) << "egg " << egg << " did not land in nest " << nest;
    }
    // Frames from now until `done`; the time it took.
    float timeTo(const std::function<bool()>& done, float limit = 10.0f) { return until(done, limit); }
};

TEST_F(Hatchery, ClosingWithEmptyNestsWaitsTwoSecondsLogsAndOpensTwoSecondsLater) {
    press("/Canvas/OffBtn");
    EXPECT_TRUE(closed());
    EXPECT_FALSE(w->node("/Canvas/OffBtn")->activeSelf());
    EXPECT_TRUE(w->node("/Cabinet/Light")->activeSelf());
    EXPECT_TRUE(w->node("/Cabinet/Door0/Closed")->activeSelf());
    EXPECT_EQ(w->node("/Cabinet/Door1")->getComponent<LockerObject>()->currentState, lockerState::close);
    const float logged = timeTo([&] { return logCount("Starting Hatching") == 1; });
    EXPECT_NEAR(logged, 2.0f, 0.05f);
    // Measured from the log line, hence the sum: 2 seconds to the log plus 2 more to the opening.
    // The tolerance of 0.05 is three frames, which covers those spent inside press().
    const float opened = logged + timeTo([&] { return !closed(); });
    EXPECT_NEAR(opened, 4.0f, 0.05f);
    EXPECT_EQ(logCount("Counter"), 0);
    EXPECT_FALSE(w->node("/Cabinet/Light")->activeSelf());
    EXPECT_TRUE(w->node("/Cabinet/Door0/Open")->activeSelf());
    EXPECT_TRUE(w->node("/Canvas/OffBtn")->activeSelf());
}

TEST_F(Hatchery, EggsInTheFirstAndThirdNestHatchAtTwoAndThreeSecondsAndTheCabinetOpensAtSix) {
    putEgg(0, 0);
    // The middle nest stays empty and must cost no time: the third nest follows the first after
    // one second, and the opening comes three seconds after that.
    putEgg(1, 2);
    press("/Canvas/OffBtn");
    const float first = timeTo([&] { return hatching(0); });
    EXPECT_NEAR(first, 2.0f, 0.05f);
    EXPECT_FALSE(hatching(2));
    const float second = first + timeTo([&] { return hatching(2); });
    EXPECT_NEAR(second, 3.0f, 0.05f);
    const float opened = second + timeTo([&] { return !closed(); });
    EXPECT_NEAR(opened, 6.0f, 0.05f);
    // One line per hatched egg: none with empty nests, two here and three when all nests are
    // filled.
    EXPECT_EQ(logCount("Counter"), 2);
}

TEST_F(Hatchery, TheEggGoesHomeHiddenAndTheChickStaysWhereTheAnimationLeftIt) {
    // Egg and home position are taken before the move, because the egg's path changes once it lies
    // in a nest. The pointer stays usable, as the egg is hidden and not destroyed.
    Node* egg = w->node("/EggBasket/Egg1");
    const Vec3 home = egg->position();
    putEgg(1, 1);
    press("/Canvas/OffBtn");
    timeTo([&] { return hatching(1); });
    // The egg is back in the basket, hidden; the hatching egg stands in its place.
    EXPECT_FALSE(egg->activeSelf());
    EXPECT_EQ(egg->parent(), w->node("/EggBasket"));
    EXPECT_NEAR(egg->position().x, home.x, 1e-4f);
    EXPECT_NEAR(egg->position().y, home.y, 1e-4f);
    Node* hatch = place(1)->find("HatchingEgg");
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->localPosition(), Vec3(0.0f));
    // Fetched while the hatching egg still exists; afterwards the chick can no longer be found
    // through it.
    Node* chick = hatch->find("Chick");
    // The animation's event hands the chick to the nest place and the hatching egg goes.
    timeTo([&] { return place(1)->find("HatchingEgg") == nullptr; }, 2.0f);
    ASSERT_EQ(chick->parent(), place(1));
    // The offset (0.5, 0.3) is where the animation leaves the chick, so changing parents must keep
    // its world position and not snap it to the centre of the nest.
    const Vec3 expected = place(1)->position() + Vec3(0.5f, 0.3f, 0.0f);
    EXPECT_NEAR(chick->position().x, expected.x, 1e-3f);
    EXPECT_NEAR(chick->position().y, expected.y, 1e-3f);
    w->seconds(5.0f);
    EXPECT_EQ(chick->parent(), place(1));
}

TEST_F(Hatchery, LampCounterWalksFromFourDownAndBackUp) {
    auto* machine = w->node("/Cabinet")->getComponent<ChickMachine>();
    auto* light = w->node("/Cabinet/Light")->getComponent<SpriteRenderer>();
    auto lamps = [&] {
        std::string s;
        // Lamp 0 comes first, so "1110" means that lamps 0 to 2 are lit and lamp 3 is dark.
        for (int k = 0; k < 4; ++k) s += w->node("/Cabinet/Neon" + std::to_string(k))->activeSelf() ? '1' : '0';
        return s;
    };
    struct Step {
        const char* button;
        int counter;
        const char* lamps;
    };
    // The counter acts as the number of the next lamp to switch, pulled into 0..3 before use.
    // Minus at 4 therefore puts out lamp 3 and ends at 2, and Plus at -1 lights lamp 0 and ends at
    // 1. After a change of direction the first press can hit a lamp that is already in the wanted
    // state.
    const Step walk[] = {
        {"/Canvas/MinusBtn", 2, "1110"},  {"/Canvas/PlusBtn", 3, "1110"},  // lamp 2 was already on
        {"/Canvas/PlusBtn", 4, "1111"},   {"/Canvas/PlusBtn", 4, "1111"},  // lamp 3 again
        {"/Canvas/MinusBtn", 2, "1110"},  {"/Canvas/MinusBtn", 1, "1100"}, {"/Canvas/MinusBtn", 0, "1000"},
        {"/Canvas/MinusBtn", -1, "0000"}, {"/Canvas/MinusBtn", -1, "0000"},  // lamp 0 again
        {"/Canvas/PlusBtn", 1, "1000"},   {"/Canvas/PlusBtn", 2, "1100"},  {"/Canvas/PlusBtn", 3, "1110"},
        {"/Canvas/PlusBtn", 4, "1111"},
    };
    float alpha = light->color.a;
    for (const Step& s : walk) {
        press(s.button);
        // The light changes by 0.05 on each press, including those at the ends where the counter
        // stays put, so the expected value is carried along instead of being computed from the
        // counter.
        alpha += std::string(s.button) == "/Canvas/PlusBtn" ? 0.05f : -0.05f;
        EXPECT_EQ(machine->counter, s.counter) << s.button;
        EXPECT_EQ(lamps(), s.lamps) << s.button << " to " << s.counter;
        EXPECT_NEAR(light->color.a, alpha, 1e-4f);
    }
}

TEST_F(Hatchery, OpeningDuringHatchingLetsTheSequenceFinishAndOpenAgain) {
    putEgg(0, 0);
    putEgg(1, 1);
    putEgg(2, 2);
    press("/Canvas/OffBtn");
    // Between the first hatching at 2 seconds and the later ones, so the cabinet is opened in the
    // middle of the sequence.
    w->seconds(2.5f);
    press("/Canvas/OnBtn");
    EXPECT_FALSE(closed());
    // Reaches about 6.5 seconds. Three log lines show that the remaining eggs still hatched, and
    // the cabinet must be open after the sequence has opened it a second time.
    w->seconds(4.0f);
    EXPECT_EQ(logCount("Counter"), 3);
    EXPECT_FALSE(closed());
}

}  // namespace
}  // namespace playset
