#include "game/input/CameraController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/input/MainScript.h"

namespace playset {

void CameraController::awake() {
    instance = this;
    isTouchEnabled = true;
}

void CameraController::onDestroy() {
    if (instance == this) instance.reset();
}

void CameraController::start() {
    myCamera = engine().mainCamera();
    if (MainScript::instance) bgTransform = MainScript::instance->bgTransform;
    SetCameraRelatedSettings();
    // The authored view fits the screen it was made for; on a wider one it starts inside too.
    if (haveLimits_) KeepInLimits();
}

void CameraController::KeepInLimits() {
    Vec3 p = node()->position();
    if (minimum_CameraX > maximum_CameraX) p.x = 0.5f * (minimum_CameraX + maximum_CameraX);
    else p.x = std::clamp(p.x, minimum_CameraX, maximum_CameraX);
    node()->setPosition(p);
}

void CameraController::SetCameraRelatedSettings() {
    if (!myCamera || !bgTransform) {
        engine().log().error("CameraController on " + node()->path() +
                             ": needs a main camera and the dispatcher's background");
        return;
    }
    auto* sr = bgTransform->getComponent<SpriteRenderer>();
    if (!sr) {
        engine().log().error("CameraController on " + node()->path() + ": " + bgTransform->path() +
                             " has no SpriteRenderer");
        return;
    }
    const auto& screen = engine().screen();
    const float half = myCamera->orthographicSize * static_cast<float>(screen.width) /
                       static_cast<float>(screen.height);
    const float bx = bgTransform->position().x;
    const float bw = sr->bounds().size.x;
    minimum_CameraX = bx - bw * 0.5f + half;
    maximum_CameraX = bx + bw * 0.5f - half;
    limitsWidth_ = screen.width;
    limitsHeight_ = screen.height;
    haveLimits_ = true;
}

// A resized window changes the view's width, and with it how far the camera may go: limits
// kept from the old size would leave part of the scene out of reach or show blank space past
// the background. The camera moves into the new limits; when the view is wider than the
// background there is no inside, and it goes to the background's centre.
void CameraController::FollowScreenSize() {
    const auto& screen = engine().screen();
    if (!haveLimits_ || (screen.width == limitsWidth_ && screen.height == limitsHeight_)) return;
    SetCameraRelatedSettings();
    KeepInLimits();
}

void CameraController::update() {
    FollowScreenSize();
    const Input& in = engine().input();
    if (in.mouseButtonDown(0)) {
        OnTouchBegin(in.mousePosition());
        return;
    }
    if (in.mouseButtonUp(0)) onTouchMove = false;
    else if (onTouchMove) OnTouchMoved();
}

void CameraController::OnTouchBegin(Vec3 mousePosition) {
    UI& ui = engine().ui();
    if (ui.isPointerOverUI() || ui.hasSelection() || stop) return;
    TouchStartingPosition = mousePosition;
    CameraStartingPostion = node()->position();
    onTouchMove = true;
}

void CameraController::OnTouchMoved() {
    if (stop) return;
    if (!myCamera) return;
    currentTouchPosition = engine().input().mousePosition();
    const Vec3 d = myCamera->screenToWorld(currentTouchPosition) - myCamera->screenToWorld(TouchStartingPosition);
    float x = CameraStartingPostion.x - d.x;
    // A background narrower than the view has min > max; the first test wins then.
    if (x < minimum_CameraX) x = minimum_CameraX;
    else if (x > maximum_CameraX) x = maximum_CameraX;
    node()->setPosition(Vec3(x, node()->position().y, -10.0f));
}

void CameraController::OnTouchEnded() { onTouchMove = false; }

void CameraController::describe(Fields<CameraController>& f) {
    f.field("isTouchEnabled", &CameraController::isTouchEnabled);
    f.field("myCamera", &CameraController::myCamera);
    f.field("minimum_CameraX", &CameraController::minimum_CameraX);
    f.field("maximum_CameraX", &CameraController::maximum_CameraX);
    f.field("TouchStartingPosition", &CameraController::TouchStartingPosition);
    f.field("currentTouchPosition", &CameraController::currentTouchPosition);
    f.field("CameraStartingPostion", &CameraController::CameraStartingPostion);
    f.field("bgTransform", &CameraController::bgTransform);
    f.field("onTouchMove", &CameraController::onTouchMove);
    f.field("currentFingerID", &CameraController::currentFingerID);
}

PLAYSET_COMPONENT(CameraController)

}  // namespace playset
