/*
 * Drags an arm's target node along with the pointer and turns the handle toward a focus point.
 * onPointerDown() stores the gap between handle and target, which onPointerDrag() subtracts on
 * each move; CameraController::stop stays set from press to release.
 */
#include "game/props/HingeMachinesObjects.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "game/input/CameraController.h"

namespace playset {

void HingeMachinesObjects::onPointerDown() {
    CameraController::stop = true;
    // Keeps the target from jumping to the pointer: with the handle at (5, 2) and the target at
    // (3, 1) the offset is (2, 1), so a pointer at (6, 2) puts the target at (4, 1).
    if (IK_CCD) offset = node()->position() - IK_CCD->position();
    // The arm's own creak, when the handle carries one.
    if (auto* sound = getComponent<AudioSource>()) sound->Play();
}

void HingeMachinesObjects::onPointerDrag() {
    Camera* cam = engine().mainCamera();
    if (!cam || !IK_CCD) return;
    const Vec3 pointer = engine().input().mousePosition();
    curScreenPoint = Vec3(pointer.x, pointer.y, 0.0f);
    curPosition = cam->screenToWorld(curScreenPoint) - offset;
    // The target stays in its own depth plane: only the screen-plane move is the finger's.
    curPosition.z = IK_CCD->position().z;
    IK_CCD->setPosition(curPosition);
    if (focusPoint) {
        const Vec3 d = focusPoint->position() - node()->position();
        const float angle = std::atan2(d.y, d.x) * 57.29578f;
        const Quat toward = quatFromEuler(Vec3(0.0f, 0.0f, angle));
        // The turn eases in by a share of the remaining angle: about 0.17 per call at 60 frames a
        // second, and the clamp makes a frame of 0.1 s or longer land exactly on the target.
        const float t = std::clamp(engine().time().deltaTime() * 10.0f, 0.0f, 1.0f);
        node()->setRotation(glm::slerp(node()->rotation(), toward, t));
    }
}

void HingeMachinesObjects::onPointerUp() { CameraController::stop = false; }

void HingeMachinesObjects::describe(Fields<HingeMachinesObjects>& f) {
    f.field("offset", &HingeMachinesObjects::offset);
    f.field("curScreenPoint", &HingeMachinesObjects::curScreenPoint);
    f.field("curPosition", &HingeMachinesObjects::curPosition);
    f.field("IK_CCD", &HingeMachinesObjects::IK_CCD);
    f.field("focusPoint", &HingeMachinesObjects::focusPoint);
}

PLAYSET_COMPONENT(HingeMachinesObjects)

}  // namespace playset
