#pragma once
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A prop that cycles its looks: each tap shows the next sprite, or plays the next animation, of
// its list, back to the first after the last.
class StateChangerObject : public Behaviour {
public:
    bool isSpriteBased = false;
    std::vector<SpriteRef> arrayOfSpritesToChangeWith;
    Ref<SpriteRenderer> mySpriteRenderer;
    std::vector<AnimationClipRef> arrayOfAnimatioinClips;
    Ref<Animator> myAnimator;
    AudioClipRef tappingSound;
    // The look the next tap shows (before wrapping). The saver stores it.
    int touchCount = 0;

    void OnMouseDown();
    void OnMouseUp();

    void onPointerDown() override { OnMouseDown(); }
    void onPointerUp() override { OnMouseUp(); }
    void start() override;
    static void describe(Fields<StateChangerObject>& f);
};

}  // namespace playset
