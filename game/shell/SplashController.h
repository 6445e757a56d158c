#pragma once
#include "engine/anim/Animator.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"

namespace playset {

// The splash picture: plays its opening animation at start and its closing one when asked.
class SplashController : public Behaviour {
public:
    static inline PerScene<Ref<SplashController>> instance;

    AnimationClipRef openingAnimation;
    AnimationClipRef closingAnimation;
    Ref<Animator> myAnimator;

    void CloseSplash();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(Fields<SplashController>& f);
};

}  // namespace playset
