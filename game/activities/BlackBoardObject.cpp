/*
 * Lets the pointer drag one listed piece at a time across a board. A press picks the piece and
 * stores its offset from the pointer, later frames move it within the board's limits, and the
 * release lets it go. While a piece is held, the static CameraController::stop is true.
 */
#include "game/activities/BlackBoardObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/input/CameraController.h"

namespace playset {

void BlackBoardObject::start() {
    myCamera = engine().mainCamera();
    movementArea = getComponent<SpriteRenderer>();
    if (movementArea) {
        const Bounds b = movementArea->bounds();
        // Half extents, because move() measures the limits outwards from the board's position.
        width = b.size.x * 0.5f;
        height = b.size.y * 0.5f;
    }
    if (getAutoChilds) {
        arrayOfNotepads.clear();
        for (Node* c : node()->children()) arrayOfNotepads.emplace_back(c);
    }
}

Vec3 BlackBoardObject::pointerInWorld() {
    curScreenPoint = engine().input().mousePosition();
    if (!myCamera) return Vec3(0.0f);
    Vec3 w = myCamera->screenToWorld(curScreenPoint);
    w.z = 0.0f;
    return w;
}

void BlackBoardObject::update() {
    const Input& in = engine().input();
    if (in.mouseButtonDown(0)) press();
    else if (in.mouseButtonUp(0)) release();
    else if (in.mouseButton(0)) move();
}

void BlackBoardObject::press() {
    // A board without its own picture has no frame to keep pieces in: nothing can be picked.
    if (!movementArea || !myCamera) return;
    location = pointerInWorld();
    // The first listed piece under the pointer wins, so list order decides between overlapping
    // pieces.
    for (auto& piece : arrayOfNotepads) {
        auto* picture = piece ? piece->getComponent<SpriteRenderer>() : nullptr;
        if (!picture || !piece->activeInHierarchy()) continue;
        const Bounds b = picture->bounds();
        const Vec3 lo = b.min(), hi = b.max();
        if (location.x < lo.x || location.x > hi.x || location.y < lo.y || location.y > hi.y) continue;
        CameraController::stop = true;
        stop = true;
        selectedItem = piece;
        // Keeping this offset stops the piece from jumping its centre to the pointer. The
        // pointer's z is 0, so the offset also carries the piece's own z through the drag.
        offset = piece->position() - location;
        if (pieceSound) pieceSound->Play();
        break;
    }
}

void BlackBoardObject::move() {
    if (!selectedItem || !movementArea) return;
    const Vec3 target = pointerInWorld() + offset;
    const Vec3 board = movementArea->node()->position();
    // Limits the piece's position, not its edges. With the board at y 0 and height 3, y stays
    // between -2.4 and 3.
    curPosition = Vec3(std::clamp(target.x, board.x - width, board.x + width),
                       std::clamp(target.y, board.y - (height - 0.6f), board.y + height), target.z);
    selectedItem->setPosition(curPosition);
}

void BlackBoardObject::release() {
    // Without a held piece the shared camera flag is left as it is.
    if (!selectedItem) return;
    CameraController::stop = false;
    selectedItem.reset();
    stop = false;
}

void BlackBoardObject::describe(Fields<BlackBoardObject>& f) {
    f.field("getAutoChilds", &BlackBoardObject::getAutoChilds);
    f.field("arrayOfNotepads", &BlackBoardObject::arrayOfNotepads);
    f.field("movementArea", &BlackBoardObject::movementArea);
    f.field("height", &BlackBoardObject::height);
    f.field("width", &BlackBoardObject::width);
    f.field("pieceSound", &BlackBoardObject::pieceSound);
}

PLAYSET_COMPONENT(BlackBoardObject)

}  // namespace playset
