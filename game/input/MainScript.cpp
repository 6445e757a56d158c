/*
 * Polls the first touch, or mouse button 0, on each update and raises it as events shared by all
 * listeners: a press carries its screen position, moves and releases carry nothing. Only presses
 * pass the UI guard, so a listener can receive a move or release whose press was withheld and must
 * keep its own record of what it is holding. Enabling also measures the background, and
 * WorldDepthOrder() counts depth from that height.
 */
#include "game/input/MainScript.h"

#include "engine/Engine.h"

namespace playset {

void MainScript::awake() {
    instance = this;
    isTouchEnabled = true;
}

void MainScript::onDestroy() {
    // Another dispatcher may have taken the slot in its own awake(); clearing without this test
    // would drop that one.
    if (instance == this) instance.reset();
}

void MainScript::onEnable() {
    // A background without a sprite renderer is an authoring error; the line keeps its last value.
    if (!bgTransform) {
        engine().log().error("MainScript on " + node()->path() + ": bgTransform is not set");
        return;
    }
    auto* sr = bgTransform->getComponent<SpriteRenderer>();
    if (!sr) {
        engine().log().error("MainScript on " + node()->path() + ": " + bgTransform->path() +
                             " has no SpriteRenderer");
        return;
    }
    // A background 10 units high gives 5.
    maxHeightFromCenter = 0.5f * sr->bounds().size.y;
}

bool MainScript::passesUIGuard() const {
    UI& ui = engine().ui();
    return !ui.isPointerOverUI() && !ui.hasSelection();
}

void MainScript::update() {
    const Input& in = engine().input();
    if (isTouchEnabled) {
        if (in.touchCount() == 0) return;
        const Touch& t = in.touch(0);
        switch (t.phase) {
            case TouchPhase::Began:
                if (passesUIGuard()) OnMouseDown.raise(Vec3(t.position.x, t.position.y, 0.0f));
                break;
            case TouchPhase::Moved: OnMouseMoved.raise(); break;
            case TouchPhase::Ended: OnMouseEnded.raise(); break;
            case TouchPhase::Stationary:
            case TouchPhase::Canceled: break;
        }
        return;
    }
    if (in.mouseButtonDown(0)) {
        if (passesUIGuard()) {
            Vec3 p = in.mousePosition();
            OnMouseDown.raise(Vec3(p.x, p.y, 0.0f));
        }
    } else if (in.mouseButtonUp(0)) {
        OnMouseEnded.raise();
    } else if (in.mouseButton(0)) {
        OnMouseMoved.raise();
    }
}

void MainScript::describe(Fields<MainScript>& f) {
    f.field("bgTransform", &MainScript::bgTransform);
    f.field("isTouchEnabled", &MainScript::isTouchEnabled);
}

PLAYSET_COMPONENT(MainScript)

}  // namespace playset
