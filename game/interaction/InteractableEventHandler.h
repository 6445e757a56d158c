#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"

namespace playset {

class Interactable;

// While its object is held: tilt, pour particles, loop a sound; all undone on release.
class InteractableEventHandler : public Behaviour {
public:
    float rotationAngle = 0.0f;
    float initialAngle = 0.0f;
    Ref<ParticleSystem> grainPS;
    AudioClipRef soundToPlay;

    void StartEffect();
    void EndEffect();

    void onEnable() override;
    void start() override;
    void onDisable() override;
    static void describe(Fields<InteractableEventHandler>& f);

private:
    // Turns the node's world z angle the short way to `angle`. A newer turn supersedes an older
    // one still running, so a quick tap ends at the starting angle, not at the held one.
    void turnTo(float angle, float seconds);

    Ref<Interactable> subscribedTo_;
    unsigned turn_ = 0;
};

}  // namespace playset
