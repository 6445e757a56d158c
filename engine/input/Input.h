#pragma once
#include <map>
#include <vector>

#include "engine/core/Math.h"

namespace playset {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // screen pixels, origin bottom-left
    Vec2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// What the game reads during one frame. Sampled once at the start of the frame from InputDevice.
class Input {
public:
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }

    // Mouse buttons: 0 primary. On a touch screen button 0 follows the first touch.
    bool mouseButtonDown(int b) const { return b >= 0 && b < 3 && down_[b]; }
    bool mouseButtonUp(int b) const { return b >= 0 && b < 3 && up_[b]; }
    bool mouseButton(int b) const { return b >= 0 && b < 3 && held_[b]; }
    // The primary pointer in screen pixels (z = 0).
    Vec3 mousePosition() const { return Vec3(mouse_, 0.0f); }
    bool backKeyReleased() const { return back_; }

private:
    friend class InputDevice;
    std::vector<Touch> touches_;
    bool down_[3] = {false, false, false};
    bool up_[3] = {false, false, false};
    bool held_[3] = {false, false, false};
    Vec2 mouse_{0.0f};
    bool back_ = false;
};

// Raw device events, as the platform (or a script) reports them between frames. sample() turns
// them into the next frame's Input: a change takes effect on the next frame, one phase per finger
// per frame, so a touch that goes down and up between two frames still begins, then ends.
// A position that is not a finite number is refused: the down or move it came with is dropped.
class InputDevice {
public:
    void touchDown(int fingerId, Vec2 position);
    void touchMove(int fingerId, Vec2 position);
    void touchUp(int fingerId);
    void touchCancel(int fingerId);
    void mouseDown(int button, Vec2 position);
    void mouseMove(Vec2 position);
    void mouseUp(int button);
    void backKey();

    // Whether the first touch also drives mouse button 0 and the pointer, as on phones.
    bool touchDrivesMouse = true;

    void sample(Input& out);
    bool anyFingerDown() const { return !fingers_.empty(); }

private:
    struct Finger {
        Vec2 position{0.0f};
        Vec2 lastSampled{0.0f};
        bool beganPending = true;
        bool endPending = false;
        bool cancelPending = false;
        int order = 0;  // arrival order: index 0 is the first touch on the screen
    };
    struct Button {
        int pendingDowns = 0;
        int pendingUps = 0;
        bool held = false;
    };
    void pressButton(int b);
    void releaseButton(int b);

    std::map<int, Finger> fingers_;
    Button buttons_[3];
    Vec2 mouse_{0.0f};
    bool backPending_ = false;
    int nextOrder_ = 0;
    int mouseFinger_ = -1;  // finger that drives the mouse
};

}  // namespace playset
