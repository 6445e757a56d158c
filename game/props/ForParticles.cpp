/*
 * Switches a tool's spray and sound on at touch down and off at touch end, driven by the events of
 * the Interactable on the same node. Both components share sprayShow() and differ in the sound:
 * one plays the AudioSource of a named node, the other a loop in SoundManager. Without an
 * Interactable nothing is subscribed and the tool stays idle.
 */
#include "game/props/ForParticles.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "game/interaction/Interactable.h"
#include "game/shell/SoundManager.h"
#include "game/shell/Soundss.h"

namespace playset {

namespace {

void sprayShow(Node* tool, bool on) {
    // The spray has to be the tool's first child; a node put before it would be toggled in its
    // place.
    if (Node* spray = tool->child(0)) spray->setActive(on);
}

AudioSource* sprayShowerSound(Engine& engine) {
    // Looked up by name at each use, so no pointer is kept; without such a node the tool sprays
    // silently.
    Node* n = engine.find("Shower");
    return n ? n->getComponent<AudioSource>() : nullptr;
}

}  // namespace

void ForParticles::onEnable() {
    if (auto* item = getComponent<Interactable>()) {
        item->OnTouchDown.subscribe(this, &ForParticles::OnSteamerUsed);
        item->OnTouchEnded.subscribe(this, &ForParticles::OnSteamerUsed1);
    }
}

void ForParticles::onDisable() {
    if (auto* item = getComponent<Interactable>()) {
        item->OnTouchDown.unsubscribe(this, &ForParticles::OnSteamerUsed);
        item->OnTouchEnded.unsubscribe(this, &ForParticles::OnSteamerUsed1);
    }
}

void ForParticles::OnSteamerUsed() {
    sprayShow(node(), true);
    if (auto* sound = sprayShowerSound(engine())) sound->Play();
}

void ForParticles::OnSteamerUsed1() {
    sprayShow(node(), false);
    if (auto* sound = sprayShowerSound(engine())) sound->Stop();
}

PLAYSET_COMPONENT(ForParticles)

void ForFireExtiguisherParticles::onEnable() {
    if (auto* item = getComponent<Interactable>()) {
        item->OnTouchDown.subscribe(this, &ForFireExtiguisherParticles::OnSteamerUsed);
        item->OnTouchEnded.subscribe(this, &ForFireExtiguisherParticles::OnSteamerUsed1);
    }
}

void ForFireExtiguisherParticles::onDisable() {
    if (auto* item = getComponent<Interactable>()) {
        item->OnTouchDown.unsubscribe(this, &ForFireExtiguisherParticles::OnSteamerUsed);
        item->OnTouchEnded.unsubscribe(this, &ForFireExtiguisherParticles::OnSteamerUsed1);
    }
}

void ForFireExtiguisherParticles::OnSteamerUsed() {
    sprayShow(node(), true);
    // The clip comes from Soundss and the player is SoundManager, so starting needs both, while
    // stopping below needs just SoundManager.
    if (SoundManager::instance && Soundss::instance) SoundManager::instance->PlayLoop(Soundss::instance->sound1);
}

void ForFireExtiguisherParticles::OnSteamerUsed1() {
    sprayShow(node(), false);
    if (SoundManager::instance) SoundManager::instance->StopLoop();
}

PLAYSET_COMPONENT(ForFireExtiguisherParticles)

}  // namespace playset
