/*
 * Toggles a prop on each press, with touchCount telling which way the next press goes. In node
 * mode it shows or hides the nodes and flips the flag. In particle mode the emitters and the
 * looping sound start together and stop together, or, for a burst, the sound is ended by a timed
 * routine. The sound goes through audioSourceObject, which start() finds or creates.
 */
#include "game/props/SwitcherObject.h"

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "game/input/CameraController.h"

namespace playset {

void SwitcherObject::start() {
    audioSourceObject = getComponent<AudioSource>();
    if (auto* c = getComponent<Collider2D>()) c->isTrigger = true;
    // A source already on the node keeps its own settings; the loop and the 0.3 volume apply only
    // to one created here.
    if (!audioSourceObject) {
        auto* source = node()->addComponent<AudioSource>();
        source->playOnAwake = false;
        source->loop = true;
        source->volume = 0.3f;
        audioSourceObject = source;
    }
}

void SwitcherObject::OnMouseDown() {
    CameraController::stop = true;
    AudioSource* source = audioSourceObject.get();
    if (!isParticleSystemBased) {
        if (source && tappingSound) source->PlayOneShot(tappingSound);
        // The nodes take the flag before it flips: true shows them and leaves false, so the next
        // tap hides them.
        for (auto& n : arrayOfToTurnOn)
            if (n) n->setActive(touchCount);
        touchCount = !touchCount;
        return;
    }
    if (touchCount) {
        if (source) {
            // Set as the source's clip, not played as a one-shot, so that it follows the source's
            // loop setting and is dropped again when the sound ends.
            source->clip = tappingSound;
            source->Play();
        }
        for (auto& p : arrayOfParticleSystems)
            if (p) p->Play();
        if (isParticleLoopBased) {
            // Only the looping kind becomes "on". A burst leaves the flag true, so the next tap
            // fires another burst and never reaches the stopping part below.
            touchCount = false;
        } else if (!arrayOfParticleSystems.empty() && arrayOfParticleSystems.front()) {
            // A burst: each tap has its own timer, and an earlier timer still cuts the sound at its time.
            startRoutine(TurnOffSoundAfterTime(arrayOfParticleSystems.front()->duration));
        }
        return;
    }
    if (source) {
        source->Stop();
        source->clip.reset();
    }
    for (auto& p : arrayOfParticleSystems)
        if (p) p->Stop();
    touchCount = true;
}

void SwitcherObject::OnMouseUp() { CameraController::stop = false; }

// The source created in start() loops, so a burst's sound would go on without this. The source is
// tested after the wait because it may have gone in the meantime.
Routine SwitcherObject::TurnOffSoundAfterTime(float timer) {
    co_await wait(timer);
    if (audioSourceObject) {
        audioSourceObject->Stop();
        audioSourceObject->clip.reset();
    }
}

void SwitcherObject::describe(Fields<SwitcherObject>& f) {
    f.field("isParticleSystemBased", &SwitcherObject::isParticleSystemBased);
    f.field("arrayOfToTurnOn", &SwitcherObject::arrayOfToTurnOn);
    f.field("arrayOfParticleSystems", &SwitcherObject::arrayOfParticleSystems);
    f.field("isParticleLoopBased", &SwitcherObject::isParticleLoopBased);
    f.field("tappingSound", &SwitcherObject::tappingSound);
    f.field("audioSourceObject", &SwitcherObject::audioSourceObject);
    f.field("touchCount", &SwitcherObject::touchCount);
    f.method("OnMouseDown", &SwitcherObject::OnMouseDown);
}

PLAYSET_COMPONENT(SwitcherObject)

}  // namespace playset
