#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// An on/off prop: a lamp, a tap, a shower, a stove. Each tap shows or hides a set of nodes, or
// starts or stops particle emitters with a sound (or plays one timed burst).
class SwitcherObject : public Behaviour {
public:
    bool isParticleSystemBased = false;
    std::vector<Ref<Node>> arrayOfToTurnOn;
    std::vector<Ref<ParticleSystem>> arrayOfParticleSystems;
    bool isParticleLoopBased = true;
    AudioClipRef tappingSound;
    Ref<AudioSource> audioSourceObject;
    // true: the next tap switches on; false: the next tap switches off. The saver stores it.
    bool touchCount = true;

    // The tap: run by a press on the prop's collider and by the saver when it restores.
    void OnMouseDown();
    // The release: frees the camera pan.
    void OnMouseUp();
    // Stops the switcher's sound after `timer` seconds (one burst's length).
    Routine TurnOffSoundAfterTime(float timer);

    void onPointerDown() override { OnMouseDown(); }
    void onPointerUp() override { OnMouseUp(); }
    void start() override;
    static void describe(Fields<SwitcherObject>& f);
};

}  // namespace playset
