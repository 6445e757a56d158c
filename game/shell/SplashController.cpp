/*
 * Publishes the splash in awake, fetches the animator and plays the opening clip in start, and
 * plays the closing clip when CloseSplash is called. Without an animator or the clip in question,
 * that step does nothing, so CloseSplash has no effect before start unless myAnimator is already
 * set.
 */
#include "game/shell/SplashController.h"

namespace playset {

void SplashController::awake() { instance = this; }

void SplashController::onDestroy() {
    if (instance == this) instance.reset();
}

void SplashController::start() {
    myAnimator = getComponent<Animator>();
    if (myAnimator && openingAnimation) myAnimator->Play(openingAnimation->name);
}

void SplashController::CloseSplash() {
    if (myAnimator && closingAnimation) myAnimator->Play(closingAnimation->name);
}

void SplashController::describe(Fields<SplashController>& f) {
    f.field("openingAnimation", &SplashController::openingAnimation);
    f.field("closingAnimation", &SplashController::closingAnimation);
    f.method("CloseSplash", &SplashController::CloseSplash);
}

PLAYSET_COMPONENT(SplashController)

}  // namespace playset
