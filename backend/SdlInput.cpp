#include "backend/SdlInput.h"

#include <algorithm>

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

// Fingers get the smallest id not in use, as phone touch screens number them.
int InputTranslator::fingerId(SDL_TouchID touch, SDL_FingerID finger, bool create) {
    const auto key = std::make_pair(touch, finger);
    if (auto it = fingers_.find(key); it != fingers_.end()) return it->second;
    if (!create) return -1;
    std::set<int> used = lifted_;
    for (auto& [k, id] : fingers_) used.insert(id);
    int id = 0;
    while (used.count(id)) ++id;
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
}  // namespace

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
                // Fingers the window no longer hears about would stay down for ever.
                for (auto& [k, id] : fingers_) {
                    device.touchCancel(id);
                    lifted_.insert(id);
                }
                fingers_.clear();
            }
            break;
        case SDL_FINGERDOWN: {
            const int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, true);
            device.touchDown(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERMOTION: {
            const int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (id >= 0) device.touchMove(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
            break;
        }
        case SDL_FINGERUP: {
            const int id = fingerId(e.tfinger.touchId, e.tfinger.fingerId, false);
            if (id >= 0) {
                device.touchMove(id, fingerToScreen(e.tfinger.x, e.tfinger.y));
                device.touchUp(id);
                lifted_.insert(id);
                fingers_.erase(std::make_pair(e.tfinger.touchId, e.tfinger.fingerId));
            }
            break;
        }
        // Mouse events SDL makes up from touches are skipped: the first finger already drives
        // the engine's mouse.
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) device.mouseMove(windowToScreen(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID) {
                const int b = buttonIndex(e.button.button);
                if (b >= 0) device.mouseDown(b, windowToScreen(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID) {
                const int b = buttonIndex(e.button.button);
                if (b >= 0) {
                    device.mouseMove(windowToScreen(e.button.x, e.button.y));
                    device.mouseUp(b);
                }
            }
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
