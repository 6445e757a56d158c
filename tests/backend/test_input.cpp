// SDL events to engine input: coordinates into engine screen pixels (origin bottom-left, in
// drawable pixels on high-DPI screens), fingers into touches with phases, mice, the back key.
#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "backend/SdlInput.h"
#include "engine/input/Input.h"

namespace playset::test {
namespace {

using backend::InputTranslator;

// One row of the mapping table. The window size is in points and the pixel size is that of the
// drawable; they differ in the high-DPI rows, where each point covers two pixels each way.
struct Mapping {
    const char* what;
    int windowW, windowH, pixelW, pixelH;
    float x, y;       // window points, origin top-left
    Vec2 expected;    // engine pixels, origin bottom-left
};

// GoogleTest finds this by argument-dependent lookup, so a failing row prints its description
// instead of the raw bytes of the struct.
void PrintTo(const Mapping& m, std::ostream* os) { *os << m.what; }

class WindowToScreen : public ::testing::TestWithParam<Mapping> {};

TEST_P(WindowToScreen, MapsPointsToEnginePixels) {
    const Mapping& m = GetParam();
    InputTranslator t;
    // The sizes have to be set before mapping, since both the scale and the y flip come from them.
    // For 150, 100 in a 600 x 400 window with 1200 x 800 pixels, the scale is 2, x becomes 300 and
    // y becomes 800 - 200 = 600.
    t.setWindowSize(m.windowW, m.windowH, m.pixelW, m.pixelH);
    const Vec2 got = t.windowToScreen(m.x, m.y);
    EXPECT_NEAR(got.x, m.expected.x, 1e-3f) << m.what;
    EXPECT_NEAR(got.y, m.expected.y, 1e-3f) << m.what;
}

// The last argument names the cases by index because GoogleTest accepts only letters, digits and
// underscores in a name, and the descriptions contain spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowToScreen,
    ::testing::Values(Mapping{"top-left corner is the top of the screen", 1200, 800, 1200, 800, 0, 0, {0, 800}},
                      Mapping{"bottom-right corner is y 0", 1200, 800, 1200, 800, 1200, 800, {1200, 0}},
                      Mapping{"a point near the bottom", 1200, 800, 1200, 800, 10, 790, {10, 10}},
                      Mapping{"high-DPI: points double into pixels", 600, 400, 1200, 800, 150, 100, {300, 600}},
                      Mapping{"high-DPI: the middle", 600, 400, 1200, 800, 300, 200, {600, 400}},
                      Mapping{"a resized window", 900, 300, 900, 300, 450, 0, {450, 300}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// SDL gives finger positions as fractions of the window with the origin at the top left, not as
// points. In the fixture's 1200 x 800 window, 0.25, 0.25 therefore lands at x 300, y 800 - 200 =
// 600.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Mouse positions are whole window points from the top left. The which field tells a real mouse
// from one SDL imitates from touches, marked SDL_TOUCH_MOUSEID; the default 0 stands for a real
// one here.
SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

SDL_Event window(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    return e;
}

// Translator, device and input live as long as one test, so a press in one frame is still held in
// the next until an event ends it.
class Translate : public ::testing::Test {
protected:
    // Points equal pixels here, so the expected values need only the flip: x stays and y becomes
    // 800 - y.
    void SetUp() override { t.setWindowSize(1200, 800, 1200, 800); }
    // Feeds events, then samples one engine frame.
    const Input& frame(std::initializer_list<SDL_Event> events) {
        // The order matters: the events reach the device first, sample turns them into one frame
        // of input, and frameDone then tells the translator that lifted fingers have been seen.
        // The result is a reference to the shared member, so a later call changes what an earlier
        // one returned.
        for (const SDL_Event& e : events) t.handle(e, device);
        device.sample(input);
        t.frameDone();
        return input;
    }
    InputTranslator t;
    InputDevice device;
    Input input;
};

// SDL's finger id 77 must come out as engine id 0, the smallest free one, and keep it through the
// whole gesture. The lift carries a position of its own: 0.75 of 1200 puts the end at 900, not at
// the 600 of the last move.
TEST_F(Translate, FingerGoesThroughBeganMovedStationaryEnded) {
    struct Step {
        std::vector<SDL_Event> events;
        TouchPhase phase;
        Vec2 position;
    } steps[] = {
        {{finger(SDL_FINGERDOWN, 77, 0.25f, 0.25f)}, TouchPhase::Began, {300, 600}},
        {{finger(SDL_FINGERMOTION, 77, 0.5f, 0.5f)}, TouchPhase::Moved, {600, 400}},
        {{}, TouchPhase::Stationary, {600, 400}},
        {{finger(SDL_FINGERUP, 77, 0.75f, 0.5f)}, TouchPhase::Ended, {900, 400}},
    };
    for (const Step& s : steps) {
        // The steps hold vectors, which cannot be passed as the initializer_list that frame takes,
        // so its three stages are written out.
        for (const SDL_Event& e : s.events) t.handle(e, device);
        device.sample(input);
        t.frameDone();
        ASSERT_EQ(input.touchCount(), 1);
        EXPECT_EQ(input.touch(0).phase, s.phase);
        EXPECT_EQ(input.touch(0).fingerId, 0);
        EXPECT_NEAR(input.touch(0).position.x, s.position.x, 1e-3f);
        EXPECT_NEAR(input.touch(0).position.y, s.position.y, 1e-3f);
    }
    // An ended touch is reported for a single frame and is gone from the following one.
    EXPECT_EQ(frame({}).touchCount(), 0);
}

TEST_F(Translate, FirstTouchIsFollowedAndDrivesTheMouse) {
    frame({finger(SDL_FINGERDOWN, 5, 0.1f, 0.9f)});
    EXPECT_TRUE(input.mouseButtonDown(0));
    // The second finger lands before the first one moves, so a pointer that followed the newest
    // finger would show up at 960, 640. The first finger's move gives 0.2 * 1200 = 240 and 800 -
    // 0.9 * 800 = 80.
    const Input& second = frame({finger(SDL_FINGERDOWN, 9, 0.8f, 0.2f), finger(SDL_FINGERMOTION, 5, 0.2f, 0.9f)});
    ASSERT_EQ(second.touchCount(), 2);
    EXPECT_EQ(second.touch(0).fingerId, 0);  // the first finger stays first
    EXPECT_EQ(second.touch(1).fingerId, 1);
    EXPECT_NEAR(second.mousePosition().x, 240.0f, 1e-3f);  // the mouse follows the first finger only
    EXPECT_NEAR(second.mousePosition().y, 80.0f, 1e-3f);
}

// SDL can send a mouse event along with each finger event. The finger already drives button 0, so
// the imitated press, motion and release must add neither a touch nor a button change.
TEST_F(Translate, MouseEventsMadeUpFromTouchesAreNotCountedTwice) {
    frame({finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 400, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(input.mouseButtonDown(0));
    EXPECT_EQ(input.touchCount(), 1);  // not a second, mouse-made finger
    frame({finger(SDL_FINGERMOTION, 5, 0.6f, 0.5f), motion(720, 400, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(input.touchCount(), 1);
    frame({finger(SDL_FINGERUP, 5, 0.5f, 0.5f), mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 600, 400, SDL_TOUCH_MOUSEID)});
    EXPECT_TRUE(input.mouseButtonUp(0));
    EXPECT_EQ(input.touchCount(), 1);
    // A second, made-up press would show here as another down.
    frame({});
    EXPECT_FALSE(input.mouseButtonDown(0));
    EXPECT_FALSE(input.mouseButton(0));
}

TEST_F(Translate, LiftedFingerIdIsNotReusedBeforeTheEngineSawItEnd) {
    // The stages are called by hand because frame would run frameDone after each sample, and the
    // test needs a lift and a new press to fall between two samples.
    t.handle(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f), device);
    device.sample(input);
    // Up and a new finger before the next frame: the new one must not take over id 0.
    t.handle(finger(SDL_FINGERUP, 1, 0.1f, 0.1f), device);
    t.handle(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f), device);
    device.sample(input);
    ASSERT_EQ(input.touchCount(), 2);
    // The lifted finger still occupies id 0 in this sample. Had the new finger taken that id, the
    // engine would have seen one touch jump across the screen instead of an end and a beginning.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
    EXPECT_NE(input.touch(0).fingerId, input.touch(1).fingerId);
    t.frameDone();
    // Once the end was seen, the smallest id is free again.
    t.handle(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), device);
    device.sample(input);
    // Finger 2 is still down under its own id, so the new touch is searched for by id and phase
    // without relying on its place in the list.
    bool sawZero = false;
    for (const Touch& touch : input.touches()) sawZero = sawZero || (touch.fingerId == 0 && touch.phase == TouchPhase::Began);
    EXPECT_TRUE(sawZero);
}

// The table pins the numbering: SDL counts left, middle, right, while the engine has right as 1
// and middle as 2. Both press and release also move the pointer, so x is 120 after the release
// without any motion event.
TEST_F(Translate, MouseButtonsAndPosition) {
    struct Case {
        Uint8 sdl;
        int engine;
    } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
    for (const Case& c : cases) {
        frame({mouseButton(SDL_MOUSEBUTTONDOWN, c.sdl, 100, 700)});
        EXPECT_TRUE(input.mouseButtonDown(c.engine)) << int(c.sdl);
        EXPECT_TRUE(input.mouseButton(c.engine));
        EXPECT_NEAR(input.mousePosition().y, 100.0f, 1e-3f);
        frame({mouseButton(SDL_MOUSEBUTTONUP, c.sdl, 120, 700)});
        EXPECT_TRUE(input.mouseButtonUp(c.engine));
        EXPECT_NEAR(input.mousePosition().x, 120.0f, 1e-3f);
    }
}

TEST_F(Translate, LeftButtonIsFingerZeroWhileNoRealFingerIsDown) {
    struct Step {
        std::vector<SDL_Event> events;
        TouchPhase phase;
        Vec2 position;
    } steps[] = {
        {{mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200)}, TouchPhase::Began, {300, 600}},
        {{motion(600, 400)}, TouchPhase::Moved, {600, 400}},
        {{}, TouchPhase::Stationary, {600, 400}},
        {{mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 900, 400)}, TouchPhase::Ended, {900, 400}},
    };
    for (const Step& s : steps) {
        for (const SDL_Event& e : s.events) t.handle(e, device);
        // The step's events were already handed over above, so this call adds none and just
        // samples them and closes the frame.
        const Input& in = frame({});
        ASSERT_EQ(in.touchCount(), 1);
        EXPECT_EQ(in.touch(0).phase, s.phase);
        EXPECT_EQ(in.touch(0).fingerId, 0);
        // Exact comparison works because whole points in a window of scale 1 map to whole pixels.
        EXPECT_EQ(in.touch(0).position, s.position);
        EXPECT_EQ(Vec2(in.mousePosition()), s.position);  // the pointer follows it
        EXPECT_EQ(in.mouseButtonDown(0), s.phase == TouchPhase::Began);
        EXPECT_EQ(in.mouseButtonUp(0), s.phase == TouchPhase::Ended);
    }
    EXPECT_EQ(frame({}).touchCount(), 0);
    // Without the button the mouse only moves the pointer.
    const Input& hover = frame({motion(100, 100)});
    // A hovering mouse must not become a touch, or moving it would look like dragging.
    EXPECT_EQ(hover.touchCount(), 0);
    EXPECT_EQ(Vec2(hover.mousePosition()), Vec2(100, 700));
}

TEST_F(Translate, TheMouseFingerStaysOnTheScreen) {
    frame({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 600, 400)});
    // SDL keeps reporting a held mouse outside the window.
    EXPECT_EQ(frame({motion(-50, 900)}).touch(0).position, Vec2(0, 0));
    // Both ends are clamped, and the far edge itself is allowed: x 1300 becomes 1200, and y -20
    // flips to 820 and becomes 800. The release is clamped like the motion before it.
    EXPECT_EQ(frame({mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1300, -20)}).touch(0).position, Vec2(1200, 800));
}

TEST_F(Translate, TheMouseIsNoSecondFingerBesideARealOne) {
    frame({finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f)});
    // Pressed and released while the finger is down: nobody's, and the finger keeps button 0.
    EXPECT_EQ(frame({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100), motion(110, 100)}).touchCount(), 1);
    EXPECT_EQ(Vec2(input.mousePosition()), Vec2(600, 400));  // the pointer stays with the finger
    // The press was ignored, so its release has to be ignored too; otherwise button 0 would go up
    // while the finger that holds it is still down.
    frame({mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 100)});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_NE(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(input.mouseButtonUp(0));
    EXPECT_TRUE(input.mouseButton(0));
    frame({finger(SDL_FINGERUP, 5, 0.5f, 0.5f)});
    EXPECT_TRUE(input.mouseButtonUp(0));
}

// The reverse order of the test above: the mouse finger was there first, so it keeps id 0 and the
// pointer, and the real finger gets id 1.
TEST_F(Translate, ARealFingerBesideTheMouseFingerComesSecond) {
    frame({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200)});
    frame({finger(SDL_FINGERDOWN, 5, 0.75f, 0.5f)});
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).fingerId, 0);
    EXPECT_EQ(input.touch(1).fingerId, 1);
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);
    EXPECT_EQ(Vec2(input.mousePosition()), Vec2(300, 600));
}

// Focus loss ends the mouse finger with Ended, unlike real fingers, which get Canceled. Button 0
// goes up in the same frame.
TEST_F(Translate, LosingFocusLiftsTheMouseFinger) {
    frame({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200)});
    frame({window(SDL_WINDOWEVENT_FOCUS_LOST)});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);  // an end, so nothing stays carried
    EXPECT_TRUE(input.mouseButtonUp(0));
    // The release that may still come later is no new input.
    frame({mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 200)});
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.mouseButtonUp(0));
    EXPECT_FALSE(input.mouseButton(0));
}

TEST_F(Translate, FingerPointsThatAreNoNumbersAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // A refused press leaves no touch and no button behind, so the next finger can still start
    // normally.
    EXPECT_EQ(frame({finger(SDL_FINGERDOWN, 5, nan, 0.5f)}).touchCount(), 0);
    EXPECT_FALSE(input.mouseButtonDown(0));
    frame({finger(SDL_FINGERDOWN, 6, 0.5f, 0.5f)});
    frame({finger(SDL_FINGERMOTION, 6, inf, 0.5f)});
    ASSERT_EQ(input.touchCount(), 1);
    // The bad move is dropped whole, including its valid y, so the finger counts as not having
    // moved.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touch(0).position, Vec2(600, 400));
    // A lift at no number still lifts, where the finger was.
    frame({finger(SDL_FINGERUP, 6, 0.5f, nan)});
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(0).position, Vec2(600, 400));
    EXPECT_EQ(Vec2(input.mousePosition()), Vec2(600, 400));
}

// Calls the device directly, without the translator, to show that the device does its own check on
// touches, buttons and pointer moves.
TEST(InputDeviceGate, PositionsThatAreNoNumbersNeverReachTheFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    InputDevice device;
    Input input;
    device.touchDown(0, Vec2(nan, 10));
    device.mouseDown(1, Vec2(10, -inf));
    device.sample(input);
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_FALSE(input.mouseButtonDown(0));
    EXPECT_FALSE(input.mouseButtonDown(1));
    // The id refused above is free for a proper press. The bad moves that follow leave both touch
    // and pointer at 10, 20, as the touch also sets the pointer.
    device.touchDown(0, Vec2(10, 20));
    device.touchMove(0, Vec2(inf, 20));
    device.mouseMove(Vec2(nan, nan));
    device.sample(input);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).position, Vec2(10, 20));
    EXPECT_EQ(Vec2(input.mousePosition()), Vec2(10, 20));
}

TEST_F(Translate, BackKeyOnReleaseOfEscapeOrPlatformBack) {
    // Pressing the key does nothing yet; the release is what counts, and it lasts for one frame,
    // as the empty frame below shows.
    EXPECT_FALSE(frame({key(SDL_KEYDOWN, SDLK_ESCAPE)}).backKeyReleased());
    EXPECT_TRUE(frame({key(SDL_KEYUP, SDLK_ESCAPE)}).backKeyReleased());
    EXPECT_FALSE(frame({}).backKeyReleased());
    EXPECT_TRUE(frame({key(SDL_KEYUP, SDLK_AC_BACK)}).backKeyReleased());
    EXPECT_FALSE(frame({key(SDL_KEYUP, SDLK_SPACE)}).backKeyReleased());
}

TEST_F(Translate, LosingFocusCancelsFingers) {
    frame({finger(SDL_FINGERDOWN, 4, 0.5f, 0.5f)});
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    frame({focus});
    ASSERT_EQ(input.touchCount(), 1);
    // Canceled lets the engine tell an interrupted touch from a real lift, yet button 0 still goes
    // up so that it does not stay held.
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Canceled);
    EXPECT_TRUE(input.mouseButtonUp(0));
    EXPECT_EQ(frame({}).touchCount(), 0);
}

TEST_F(Translate, QuitAndResizeAreReported) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Quit and resize come back in the value handle returns, not through the device, so no frame
    // is sampled here.
    EXPECT_TRUE(t.handle(quit, device).quit);
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    const auto r = t.handle(resize, device);
    EXPECT_TRUE(r.resized);
    EXPECT_FALSE(r.quit);
}

// The real event queue, under SDL's dummy video driver (no display needed).
TEST(TranslateQueue, EventsPushedThroughSdlArriveAsTouches) {
    // The hint has to come before SDL_Init, which picks the video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    // Starting the video system may queue events of its own; they are dropped so that the loop
    // below handles the two pushed here.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_Event down = finger(SDL_FINGERDOWN, 42, 0.5f, 0.25f);
    SDL_Event back = key(SDL_KEYUP, SDLK_ESCAPE);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on failure.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&back), 1);
    InputTranslator t;
    t.setWindowSize(1200, 800, 1200, 800);
    InputDevice device;
    SDL_Event e;
    while (SDL_PollEvent(&e)) t.handle(e, device);
    Input input;
    device.sample(input);
    // SDL is shut down before the checks because a failing ASSERT leaves the test at once. The
    // sampled input does not need SDL any more.
    SDL_Quit();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    EXPECT_NEAR(input.touch(0).position.x, 600.0f, 1e-3f);
    EXPECT_NEAR(input.touch(0).position.y, 600.0f, 1e-3f);
    EXPECT_TRUE(input.backKeyReleased());
}

}  // namespace
}  // namespace playset::test
