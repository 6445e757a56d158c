/*
 * Collects touch, mouse and back-key events as pending flags and counters, then turns them into
 * one frame's snapshot. The event methods change only pending state and the latest positions;
 * sample() alone moves a button between held and free, advances touch phases and drops finished
 * fingers. A finger that drives the mouse feeds the same counters as a real button 0.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace playset {

namespace {
// A point that is no number would leave a camera or a carried object at NaN for good.
bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }
}  // namespace

void InputDevice::touchDown(int id, Vec2 pos) {
    if (!finite(pos)) return;
    Finger f;
    f.position = f.lastSampled = pos;
    f.order = nextOrder_++;
    fingers_[id] = f;
    // A finger already down never takes over when the driving one lifts; only a later touchDown
    // can claim the mouse.
    if (touchDrivesMouse && mouseFinger_ < 0) {
        mouseFinger_ = id;
        mouse_ = pos;
        pressButton(0);
    }
}

void InputDevice::touchMove(int id, Vec2 pos) {
    if (!finite(pos)) return;
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second.position = pos;
    if (id == mouseFinger_) mouse_ = pos;
}

void InputDevice::touchUp(int id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    // The record must outlive this call: erasing it here would lose a tap whose Began has not been
    // sampled yet.
    it->second.endPending = true;
    if (id == mouseFinger_) {
        releaseButton(0);
        mouseFinger_ = -1;
    }
}

void InputDevice::touchCancel(int id) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second.cancelPending = true;
    if (id == mouseFinger_) {
        releaseButton(0);
        mouseFinger_ = -1;
    }
}

void InputDevice::mouseDown(int button, Vec2 pos) {
    if (!finite(pos)) return;
    mouse_ = pos;
    if (button >= 0 && button < 3) pressButton(button);
}

void InputDevice::mouseMove(Vec2 pos) {
    if (finite(pos)) mouse_ = pos;
}

void InputDevice::mouseUp(int button) {
    if (button >= 0 && button < 3) releaseButton(button);
}

void InputDevice::backKey() { backPending_ = true; }

void InputDevice::pressButton(int b) { buttons_[b].pendingDowns++; }
void InputDevice::releaseButton(int b) { buttons_[b].pendingUps++; }

void InputDevice::sample(Input& out) {
    out.touches_.clear();
    // The map iterates by finger id, so arrival order has to be restored by sorting.
    std::vector<std::pair<int, int>> order;  // (arrival, id)
    for (auto& [id, f] : fingers_) order.emplace_back(f.order, id);
    std::sort(order.begin(), order.end());
    std::vector<int> finished;
    for (auto& [arrival, id] : order) {
        Finger& f = fingers_[id];
        Touch t;
        t.fingerId = id;
        t.position = f.position;
        // Began goes first and leaves the end flags set for the next sample. It reports no delta,
        // even if the finger moved since touchDown; that movement shows only in the position.
        if (f.beganPending) {
            t.phase = TouchPhase::Began;
            f.beganPending = false;
        } else if (f.endPending || f.cancelPending) {
            t.phase = f.endPending ? TouchPhase::Ended : TouchPhase::Canceled;
            t.deltaPosition = f.position - f.lastSampled;
            finished.push_back(id);
        } else {
            t.deltaPosition = f.position - f.lastSampled;
            t.phase = (t.deltaPosition != Vec2(0.0f)) ? TouchPhase::Moved : TouchPhase::Stationary;
        }
        f.lastSampled = f.position;
        out.touches_.push_back(t);
    }
    // Erased only after the loop, which still uses the reference to a finger after listing it as
    // finished.
    for (int id : finished) fingers_.erase(id);

    // One transition per button per frame, downs before ups, so every press is seen.
    for (int b = 0; b < 3; ++b) {
        Button& s = buttons_[b];
        out.down_[b] = out.up_[b] = false;
        // Two clicks between frames leave two downs and two ups, which play out over four samples
        // as down, up, down, up.
        if (s.pendingDowns > 0 && !s.held) {
            s.pendingDowns--;
            s.held = true;
            out.down_[b] = true;
        } else if (s.pendingUps > 0 && s.held) {
            s.pendingUps--;
            s.held = false;
            out.up_[b] = true;
        } else {
            // Unmatched transitions (an up with no down) carry no meaning.
            if (!s.held) s.pendingUps = 0;
            else s.pendingDowns = 0;
        }
        out.held_[b] = s.held;
    }
    out.mouse_ = mouse_;
    out.back_ = backPending_;
    backPending_ = false;
}

}  // namespace playset
