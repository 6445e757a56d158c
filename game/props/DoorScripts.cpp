/*
 * Opens and closes a picture door by tap. While enabled it listens to MainScript's mouse-down
 * signal, turns the screen point into a world point and tests it against the door's boxes. Opening
 * and closing switch the closed picture, the first open picture and the onward button together,
 * and the closed picture's active state is the only record of which state holds. start closes the
 * door, so it begins shut however the scene was authored.
 */
#include "game/props/DoorScripts.h"

#include "engine/Engine.h"
#include "game/input/MainScript.h"
#include "game/shell/SoundManager.h"

namespace playset {

namespace {

// Tests the upright box around the collider, edges included, and ignores z. An unset box contains
// nothing.
bool doorBoxContains(const Ref<BoxCollider2D>& box, const Vec2& p) {
    if (!box) return false;
    const Bounds b = box->bounds();
    const Vec3 lo = b.min(), hi = b.max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void doorSetActive(Component* c, bool active) {
    if (c) c->node()->setActive(active);
}

}  // namespace

void DoorScripts::onEnable() {
    MainScript::OnMouseDown.subscribe(this, &DoorScripts::OnTouchBegin);
    subscribed_ = true;
}

void DoorScripts::onDisable() {
    // Keeps a repeated disable from unsubscribing twice.
    if (!subscribed_) return;
    MainScript::OnMouseDown.unsubscribe(this, &DoorScripts::OnTouchBegin);
    subscribed_ = false;
}

void DoorScripts::start() { lockTheDoor(); }

void DoorScripts::openTheDoor() {
    if (SoundManager::instance) SoundManager::instance->PlayEffect(openingSound);
    doorSetActive(closeDoor.get(), false);
    if (!openDoor.empty()) doorSetActive(openDoor[0].get(), true);
    doorSetActive(nextButton.get(), true);
}

void DoorScripts::lockTheDoor() {
    if (SoundManager::instance) SoundManager::instance->PlayEffect(closingSound);
    doorSetActive(closeDoor.get(), true);
    // Only the first entry is shown or hidden; the second serves purely as a tap area.
    if (!openDoor.empty()) doorSetActive(openDoor[0].get(), false);
    doorSetActive(nextButton.get(), false);
}

void DoorScripts::OnTouchBegin(Vec3 screenPosition) {
    Camera* cam = engine().mainCamera();
    if (!cam || !closeDoor) return;
    const Vec3 w = cam->screenToWorld(screenPosition);
    const Vec2 p(w.x, w.y);
    if (closeDoor->node()->activeSelf()) {
        if (doorBoxContains(closeDoor, p)) openTheDoor();
        // Ends the tap here, so the one that opens the door cannot go on to the closing test and
        // shut it again.
        return;
    }
    // Exactly the first two entries close the door; a point inside both closes it twice, which
    // changes nothing visible. A door authored with fewer entries tests what it has.
    for (std::size_t i = 0; i < 2 && i < openDoor.size(); ++i)
        if (doorBoxContains(openDoor[i], p)) lockTheDoor();
}

void DoorScripts::describe(Fields<DoorScripts>& f) {
    f.field("openDoor", &DoorScripts::openDoor);
    f.field("closeDoor", &DoorScripts::closeDoor);
    f.field("nextButton", &DoorScripts::nextButton);
    f.field("openingSound", &DoorScripts::openingSound);
    f.field("closingSound", &DoorScripts::closingSound);
    f.method("openTheDoor", &DoorScripts::openTheDoor);
    f.method("lockTheDoor", &DoorScripts::lockTheDoor);
}

PLAYSET_COMPONENT(DoorScripts)

}  // namespace playset
