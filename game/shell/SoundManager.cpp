/*
 * Plays sound through two separate voices, one for short effects and one for a loop, so neither
 * interrupts the other.
 */
#include "game/shell/SoundManager.h"

#include "engine/Engine.h"

namespace playset {

void SoundManager::awake() {
    instance = this;
    // Sources set by the scene are kept; a missing one is added to this node.
    if (!effectSource) effectSource = node()->addComponent<AudioSource>();
    if (!loopSource) loopSource = node()->addComponent<AudioSource>();
    // The two voices must be distinct, or an effect would cut the loop.
    if (effectSource == loopSource) loopSource = node()->addComponent<AudioSource>();
    loopSource->loop = true;
}

void SoundManager::onDestroy() {
    if (instance == this) instance.reset();
}

void SoundManager::PlayEffect(const AudioClipRef& clip) {
    if (!clip || !effectSource) return;
    // A new effect is dropped, not queued, while one is still sounding.
    if (effectSource->isPlaying()) return;
    effectSource->loop = false;
    effectSource->clip = clip;
    effectSource->Play();
}

// An empty clip replaces the old one but is not played; use StopLoop to end a loop.
void SoundManager::PlayLoop(const AudioClipRef& clip) {
    if (!loopSource) return;
    loopSource->clip = clip;
    loopSource->loop = true;
    if (clip) loopSource->Play();
}

void SoundManager::StopLoop() {
    if (!loopSource) return;
    loopSource->Stop();
    loopSource->clip.reset();
}

void SoundManager::describe(Fields<SoundManager>& f) {
    f.field("effectSource", &SoundManager::effectSource);
    f.field("loopSource", &SoundManager::loopSource);
    f.method("StopLoop", &SoundManager::StopLoop);
}

PLAYSET_COMPONENT(SoundManager)

}  // namespace playset
