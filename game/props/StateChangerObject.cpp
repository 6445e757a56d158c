/*
 * Each press shows the look at touchCount and then moves the count on by one, so the count points
 * at the next look. The mode flag decides whether the sprite list or the clip list is used, and
 * both share the one count. A press also sets the static camera stop, which the release clears.
 * start() takes the renderer and animator from the own node, replacing what the fields held.
 */
#include "game/props/StateChangerObject.h"

#include "engine/Engine.h"
#include "game/input/CameraController.h"
#include "game/shell/SoundManager.h"

namespace playset {

void StateChangerObject::start() {
    mySpriteRenderer = getComponent<SpriteRenderer>();
    myAnimator = getComponent<Animator>();
}

void StateChangerObject::OnMouseDown() {
    CameraController::stop = true;
    if (tappingSound && SoundManager::instance) SoundManager::instance->PlayEffect(tappingSound);
    int i = touchCount;
    if (isSpriteBased) {
        const int n = static_cast<int>(arrayOfSpritesToChangeWith.size());
        if (n == 0) return;  // nothing to show: the tap changes nothing
        // Wrapping happens here, not when counting up. With three looks the third tap leaves 3,
        // and the fourth starts again at 0 and leaves 1. A negative count also restarts at 0.
        if (i >= n || i < 0) touchCount = i = 0;
        if (mySpriteRenderer) mySpriteRenderer->sprite = arrayOfSpritesToChangeWith[static_cast<std::size_t>(i)];
    } else {
        const int n = static_cast<int>(arrayOfAnimatioinClips.size());
        if (n == 0) return;
        if (i >= n || i < 0) touchCount = i = 0;
        const auto& clip = arrayOfAnimatioinClips[static_cast<std::size_t>(i)];
        if (myAnimator && clip) myAnimator->Play(clip->name);
    }
    // Reached even when the renderer, animator or clip is missing, so the count moves on although
    // nothing was shown.
    touchCount = i + 1;
}

void StateChangerObject::OnMouseUp() { CameraController::stop = false; }

void StateChangerObject::describe(Fields<StateChangerObject>& f) {
    f.field("isSpriteBased", &StateChangerObject::isSpriteBased);
    f.field("arrayOfSpritesToChangeWith", &StateChangerObject::arrayOfSpritesToChangeWith);
    f.field("mySpriteRenderer", &StateChangerObject::mySpriteRenderer);
    f.field("arrayOfAnimatioinClips", &StateChangerObject::arrayOfAnimatioinClips);
    f.field("myAnimator", &StateChangerObject::myAnimator);
    f.field("tappingSound", &StateChangerObject::tappingSound);
    f.field("touchCount", &StateChangerObject::touchCount);
    f.method("OnMouseDown", &StateChangerObject::OnMouseDown);
}

PLAYSET_COMPONENT(StateChangerObject)

}  // namespace playset
