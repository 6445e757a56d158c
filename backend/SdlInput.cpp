#include "backend/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"

namespace playset::backend {

void InputTranslator::setWindowSize(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    windowW_ = std::max(1, windowWidth);
    windowH_ = std::max(1, windowHeight);
    pixelW_ = std::max(1, pixelWidth);
    pixelH_ = std::max(1, pixelHeight);
}

Vec2 InputTranslator::windowToScreen(float x, float y) const {
    const float sx = static_cast<float>(pixelW_) / windowW_, sy = static_cast<float>(pixelH_) / windowH_;
    return Vec2(x * sx, pixelH_ - y * sy);
}

Vec2 InputTranslator::fingerToScreen(float x, float y) const {
    return Vec2(std::clamp(x, 0.0f, 1.0f) * pixelW_, (1.0f - std::clamp(y, 0.0f, 1.0f)) * pixelH_);
}

Vec2 InputTranslator::mouseFingerPoint(int x, int y) const {
    const Vec2 p = windowToScreen(static_cast<float>(x), static_cast<float>(y));
    return Vec2(std::clamp(p.x, 0.0f, static_cast<float>(pixelW_)), std::clamp(p.y, 0.0f, static_cast<float>(pixelH_)));
}

// Fingers get the smallest id not in use, as phone touch screens number them.
int InputTranslator::freeId() const {
    std::set<int> used = lifted_;
    for (auto& [k, id] : fingers_) used.insert(id);
    if (mouseFinger_ >= 0) used.insert(mouseFinger_);
    int id = 0;
    while (used.count(id)) ++id;
    return id;
}

int InputTranslator::fingerId(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    const auto key = std::make_pair(touch, finger);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    if (!create) return -1;
    const int id = freeId();
    fingers_[key] = id;
    return id;
}

namespace {
int buttonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
// A broken driver's NaN must not reach a camera or an object.
bool finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }
}  // namespace

void InputTranslator::mouseButtonDown(const SDL_MouseButtonEvent& b, InputDevice& device) {
    const int button = buttonIndex(b.button);
    if (button < 0) return;
    if (button != 0) {
        device.mouseDown(button, windowToScreen(b.x, b.y));
        return;
    }
    if (mouseFinger_ >= 0) return;  // already down; SDL does not repeat presses
    if (!fingers_.empty()) {
        // The touch screen owns the pointer; this press and its release belong to nobody.
        leftIgnored_ = true;
        return;
    }
    const Vec2 p = mouseFingerPoint(b.x, b.y);
    mouseFinger_ = freeId();
    device.touchDown(mouseFinger_, p);
    if (!device.touchDrivesMouse) device.mouseDown(0, p);
}

void InputTranslator::mouseButtonUp(const SDL_MouseButtonEvent& b, InputDevice& device) {
    const int button = buttonIndex(b.button);
    if (button < 0) return;
    if (button != 0) {
        device.mouseMove(windowToScreen(b.x, b.y));
        device.mouseUp(button);
        return;
    }
    if (mouseFinger_ >= 0) {
        const Vec2 p = mouseFingerPoint(b.x, b.y);
        device.touchMove(mouseFinger_, p);
        if (!device.touchDrivesMouse) device.mouseMove(p);
        liftMouseFinger(device);
    }
    leftIgnored_ = false;
}

void InputTranslator::liftMouseFinger(InputDevice& device) {
    if (mouseFinger_ < 0) return;
    device.touchUp(mouseFinger_);
    if (!device.touchDrivesMouse) device.mouseUp(0);
    lifted_.insert(mouseFinger_);
    mouseFinger_ = -1;
}

InputTranslator::Result InputTranslator::handle(const SDL_Event& e, InputDevice& device) {
    Result r;
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            r.quit = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                r.resized = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Fingers the window no longer hears about would stay down for ever: the system
                // cancels real ones; the mouse's is lifted, so nothing stays carried.
                for (auto& [k, id] : fingers_) {
                    device.touchCancel(id);
                    lifted_.insert(id);
                }
                fingers_.clear();
                liftMouseFinger(device);
                leftIgnored_ = false;
            }
            break;
        // Touches SDL makes up from the mouse (when its hint asks for them) are skipped: the
        // mouse is a finger of its own here.
        case SDL_FINGERDOWN: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !finite(e.tfinger.x, e.tfinger.y)) break;
            const int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, true);
            device.touchDown(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || !finite(e.tfinger.x, e.tfinger.y)) break;
            const int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (id >= 0) device.touchMove(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
            const int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (id >= 0) {
                // A lift at no finite point still lifts, where the finger was last.
                if (finite(e.tfinger.x, e.tfinger.y)) device.touchMove(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
                device.touchUp(id);
                lifted_.insert(id);
                fingers_.erase(std::make_pair(e.tfinger.touchId, e.tfinger.fingerId));
            }
            break;
        }
        // Mouse events SDL makes up from touches are skipped: the first finger already drives
        // the engine's mouse.
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            if (mouseFinger_ >= 0) {
                const Vec2 p = mouseFingerPoint(e.motion.x, e.motion.y);
                device.touchMove(mouseFinger_, p);
                if (!device.touchDrivesMouse) device.mouseMove(p);
            } else if (fingers_.empty()) {
                device.mouseMove(windowToScreen(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID) mouseButtonDown(e.button, device);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) mouseButtonUp(e.button, device);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) device.backKey();
            break;
        default:
            break;
    }
    return r;
}

}  // namespace playset::backend
