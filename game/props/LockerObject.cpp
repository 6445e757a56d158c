/*
 * Opens and closes a container and locks its contents to match. Touches from MainScript reach
 * OnTouchBegin(), which tests the hit, flips currentState and calls OpenTheLocker() or
 * CloseTheLocker(); these swing the node or swap two pictures, and setContents() switches dragging
 * and the inner areas. In angle mode `stop` blocks further taps until the swing's completion
 * clears it. CurrentState(state) reaches the same two methods without a touch.
 */
#include "game/props/LockerObject.h"

#include "engine/Engine.h"
#include "game/input/CameraController.h"
#include "game/input/MainScript.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

namespace playset {

namespace {

void lockerSetDrag(Node* node, bool allowed) {
    if (!node) return;
    if (auto* item = node->getComponent<Interactable>()) item->isAllowToDrag = allowed;
}

bool lockerContains(const Bounds& b, const Vec2& p) {
    const Vec3 lo = b.min(), hi = b.max();
    // Edges count as inside and z is ignored, so depth does not affect a hit. The box is
    // axis-aligned: a turned door answers over its whole bounding box.
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

void lockerPlayEffect(const AudioClipRef& clip) {
    if (SoundManager::instance) SoundManager::instance->PlayEffect(clip);
}

}  // namespace

void LockerObject::CurrentState(lockerState state) {
    currentState = state;
    if (state == lockerState::close) CloseTheLocker();
    else OpenTheLocker();
}

void LockerObject::onEnable() {
    // A locker that does not work independently ignores touches and is left to its callers.
    if (!isWorkingIndependently) return;
    MainScript::OnMouseDown.subscribe(this, &LockerObject::OnTouchBegin);
    MainScript::OnMouseEnded.subscribe(this, &LockerObject::OnTouchEnded);
    subscribed_ = true;
}

void LockerObject::onDisable() {
    // Tests what onEnable() did, not isWorkingIndependently, so the handlers are removed even if
    // that flag changed in between.
    if (!subscribed_) return;
    MainScript::OnMouseDown.unsubscribe(this, &LockerObject::OnTouchBegin);
    MainScript::OnMouseEnded.unsubscribe(this, &LockerObject::OnTouchEnded);
    subscribed_ = false;
}

void LockerObject::start() {
    // Has to be read before CloseTheLocker() below, which swings back to this angle. The pose the
    // node starts in is therefore the closed one, and a value set in the scene is overwritten.
    defaultRotationY = node()->eulerAngles().y;
    LockObjects();
    currentState = lockerState::close;
    CloseTheLocker();
}

void LockerObject::update() {
    // Picture mode hit-tests against stored bounds, refreshed here on each update so that they
    // follow a locker that moves. A missing picture or component leaves the last bounds in place.
    if (isAngleBased) return;
    auto boundsOf = [this](const Ref<Node>& picture, Bounds& out) {
        if (!picture) return;
        if (isColliderBased) {
            if (auto* c = picture->getComponent<Collider2D>()) out = c->bounds();
        } else if (auto* sr = picture->getComponent<SpriteRenderer>()) {
            out = sr->bounds();
        }
    };
    boundsOf(OpenStateImage, openStateBound);
    boundsOf(CloseStateImage, closeStateBound);
}

// The walk over the inner areas shared by locking and unlocking.
void LockerObject::setContents(bool unlocked) {
    for (auto& area : arrayOfAreaUnderConsidration) {
        if (!area) continue;
        Node* areaNode = area->node();
        auto* data = areaNode->getComponent<PlacingObjectData>();
        // With points, the area's child nodes stand for them in order, and the objects sit one
        // level deeper, on the points. Without points the objects are direct children of the area.
        const std::size_t points = data ? data->arrayOfPoints.size() : 0;
        if (points > 0) {
            // Only the first object on each point node: further objects stacked there stay as they are.
            for (std::size_t i = 0; i < points; ++i) {
                // There may be fewer child nodes than points, hence the null test.
                Node* point = areaNode->child(i);
                if (point && point->childCount() > 0) lockerSetDrag(point->child(0), unlocked);
            }
        } else {
            for (Node* c : areaNode->children()) lockerSetDrag(c, unlocked);
        }
    }
    for (auto& area : arrayOfAreaUnderConsidration) {
        if (!area) continue;
        // A disabled collider is what keeps objects from being dropped into a closed locker.
        area->setEnabled(unlocked);
        if (isToHideAlsoWhenClosed) area->node()->setActive(unlocked);
    }
}

void LockerObject::LockObjects() { setContents(false); }
void LockerObject::UnlockObjects() { setContents(true); }

void LockerObject::swingTo(float angleY, bool unlockWhenDone) {
    const Vec3 world = node()->eulerAngles();
    const unsigned mine = ++swing_;
    tweens().rotateLocal(node(), Vec3(world.x, angleY, world.z), 1.0f).onComplete([this, mine, unlockWhenDone] {
        // Suppose the closing swing from start() is number 1 and a tap during it opens the door as
        // number 2. When swing 1 completes, swing_ is 2, so it returns and leaves alone the `stop`
        // that the tap has set.
        if (swing_ != mine) return;
        if (unlockWhenDone) UnlockObjects();
        stop = false;
    });
}

// Does not write currentState, and neither does CloseTheLocker(): the callers here set it first.
void LockerObject::OpenTheLocker() {
    lockerPlayEffect(openingSound);
    if (!isAngleBased) {
        if (CloseStateImage) CloseStateImage->setActive(false);
        if (OpenStateImage) OpenStateImage->setActive(true);
        UnlockObjects();
        return;
    }
    // The contents are freed when the door has finished turning, one second later, whereas picture
    // mode frees them at once.
    swingTo(rotationAngleY, true);
}

void LockerObject::CloseTheLocker() {
    lockerPlayEffect(closingSound);
    // Locking comes before the swing, so nothing can be pulled out of a door that is already
    // closing.
    LockObjects();
    if (!isAngleBased) {
        if (OpenStateImage) OpenStateImage->setActive(false);
        if (CloseStateImage) CloseStateImage->setActive(true);
        return;
    }
    swingTo(defaultRotationY, false);
}

Vec2 LockerObject::worldPoint(const Vec3& screen) const {
    Camera* cam = engine().mainCamera();
    // Without a main camera the screen coordinates are used as they are.
    const Vec3 w = cam ? cam->screenToWorld(screen) : screen;
    return Vec2(w.x, w.y);
}

// An angle-mode locker answers only touches on its own picture (or its collider when it has no
// picture): toggling on any touch anywhere would swing every door of a room at each tap and lock
// the camera pan for good. A locker with neither keeps toggling on any touch.
bool LockerObject::angleTouchHits(const Vec2& world) const {
    if (auto* sr = node()->getComponent<SpriteRenderer>()) return lockerContains(sr->bounds(), world);
    if (auto* c = node()->getComponent<Collider2D>()) return lockerContains(c->bounds(), world);
    return true;
}

void LockerObject::OnTouchBegin(Vec3 screenPosition) {
    const Vec2 p = worldPoint(screenPosition);
    if (isAngleBased) {
        if (!angleTouchHits(p)) return;
        // Set before the busy check, so a finger resting on a swinging door still does not pan the
        // camera.
        CameraController::stop = true;
        if (stop) return;
        stop = true;
        if (currentState == lockerState::close) {
            currentState = lockerState::open;
            OpenTheLocker();
        } else {
            currentState = lockerState::close;
            CloseTheLocker();
        }
        return;
    }
    if (currentState == lockerState::close && lockerContains(closeStateBound, p)) {
        engine().log().info("contains On Close");
        CameraController::stop = true;
        currentState = lockerState::open;
        OpenTheLocker();
    } else if (currentState == lockerState::open && lockerContains(openStateBound, p)) {
        // The else matters: the branch above has just set the state to open, and where the two
        // pictures overlap a second plain test would close the locker again on the same tap.
        engine().log().info("contains On Open");
        CameraController::stop = true;
        currentState = lockerState::close;
        CloseTheLocker();
    }
}

// There is no hit test, so a finger that slid off the door before lifting still frees the camera.
void LockerObject::OnTouchEnded() { CameraController::stop = false; }

// The two picture bounds, subscribed_ and swing_ are left out, being worked out at run time.
void LockerObject::describe(Fields<LockerObject>& f) {
    f.field("currentState", &LockerObject::currentState);
    f.field("arrayOfAreaUnderConsidration", &LockerObject::arrayOfAreaUnderConsidration);
    f.field("isToHideAlsoWhenClosed", &LockerObject::isToHideAlsoWhenClosed);
    f.field("isWorkingIndependently", &LockerObject::isWorkingIndependently);
    f.field("isAngleBased", &LockerObject::isAngleBased);
    f.field("rotationAngleY", &LockerObject::rotationAngleY);
    f.field("defaultRotationY", &LockerObject::defaultRotationY);
    f.field("stop", &LockerObject::stop);
    f.field("OpenStateImage", &LockerObject::OpenStateImage);
    f.field("CloseStateImage", &LockerObject::CloseStateImage);
    f.field("isColliderBased", &LockerObject::isColliderBased);
    f.field("openingSound", &LockerObject::openingSound);
    f.field("closingSound", &LockerObject::closingSound);
    f.method("OpenTheLocker", &LockerObject::OpenTheLocker);
    f.method("CloseTheLocker", &LockerObject::CloseTheLocker);
    f.method("LockObjects", &LockerObject::LockObjects);
}

PLAYSET_COMPONENT(LockerObject)

}  // namespace playset
