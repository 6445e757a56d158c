#pragma once
#include <SDL.h>

#include <map>
#include <set>
#include <utility>

#include "engine/core/Math.h"

namespace playset {
class InputDevice;
}

namespace playset::backend {

// Turns SDL events into what the engine's input device expects: fingers with small stable ids,
// mouse buttons 0 (left), 1 (right), 2 (middle), the back key (Escape or the platform's back
// button), all in engine screen pixels (origin bottom-left, high-DPI pixels, not points).
//
// The game follows fingers, and most desktop players have only a mouse: while no real finger is
// down, the left button is a finger of its own (press, move, release are its began, moved, ended)
// and the pointer follows it. While a real finger is down the touch screen owns the pointer, and
// the mouse events SDL makes up from touches are dropped, so one touch is never two inputs.
class InputTranslator {
public:
    // The window's size in points (what mouse events use) and its drawable size in pixels.
    void setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);

    struct Result {
        bool quit = false;     // the window was closed or the app is being stopped
        bool resized = false;  // the drawable size may have changed
    };
    Result handle(const SDL_Event& event, InputDevice& device);

    // Mouse coordinates (points, origin top-left) to engine screen pixels.
    Vec2 windowToScreen(float x, float y) const;
    // Touch coordinates (0..1 of the window, origin top-left) to engine screen pixels.
    Vec2 fingerToScreen(float x, float y) const;

    // Real fingers on the touch screen (not the mouse's).
    int fingersDown() const { return static_cast<int>(fingers_.size()); }
    // The engine finger id the left mouse button is holding down, or -1.
    int mouseFinger() const { return mouseFinger_; }
    // Call after each engine frame: ids of fingers lifted before it may be given out again.
    void frameDone() { lifted_.clear(); }

private:
    int fingerId(SDL_TouchID touch, SDL_FingerID finger, bool create);
    int freeId() const;
    // A mouse point clamped to the window, as a finger cannot leave the screen.
    Vec2 mouseFingerPoint(int x, int y) const;
    void mouseButtonDown(const SDL_MouseButtonEvent& b, InputDevice& device);
    void mouseButtonUp(const SDL_MouseButtonEvent& b, InputDevice& device);
    void liftMouseFinger(InputDevice& device);
    int windowW_ = 1200, windowH_ = 800, pixelW_ = 1200, pixelH_ = 800;
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingers_;
    // Lifted since the last frame: the engine has yet to see them end, so a new finger must
    // not take the same id.
    std::set<int> lifted_;
    int mouseFinger_ = -1;
    // The left button went down while a real finger was down: it is nobody's, up to its release.
    bool leftIgnored_ = false;
};

}  // namespace playset::backend
