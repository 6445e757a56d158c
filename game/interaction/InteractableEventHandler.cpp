/*
 * Drives an object's effects from the touch events of its Interactable: a touch tilts the node,
 * plays particles and loops a sound, and the end of the touch reverses all three. onEnable
 * subscribes the two effect methods and onDisable removes them, while start records the resting
 * angle that EndEffect turns back to. Both effects rotate through turnTo, whose tweens share the
 * turn_ counter.
 */
#include "game/interaction/InteractableEventHandler.h"

#include "engine/Engine.h"
#include "game/interaction/Interactable.h"
#include "game/shell/SoundManager.h"

namespace playset {

void InteractableEventHandler::onEnable() {
    auto* it = node()->getComponent<Interactable>();
    if (!it) {
        engine().log().error("InteractableEventHandler on " + node()->path() + " needs an Interactable");
        return;
    }
    // Remembering the component lets onDisable unsubscribe from this same one without searching
    // the node again.
    subscribedTo_ = it;
    it->OnTouchDown.subscribe(this, &InteractableEventHandler::StartEffect);
    it->OnTouchEnded.subscribe(this, &InteractableEventHandler::EndEffect);
}

void InteractableEventHandler::onDisable() {
    if (Interactable* it = subscribedTo_.get()) {
        it->OnTouchDown.unsubscribe(this, &InteractableEventHandler::StartEffect);
        it->OnTouchEnded.unsubscribe(this, &InteractableEventHandler::EndEffect);
    }
    subscribedTo_.reset();
}

void InteractableEventHandler::start() { initialAngle = node()->eulerAngles().z; }

void InteractableEventHandler::turnTo(float angle, float seconds) {
    // Each turn captures its own number, so its callback can tell when it is stale: if a touch
    // takes number 1 and the release number 2, the first tween finds turn_ at 2 and leaves the
    // rotation alone.
    const unsigned mine = ++turn_;
    const float from = node()->eulerAngles().z;
    const float by = deltaAngle(from, angle);
    tweens().value(0.0f, 1.0f, seconds, [this, mine, from, by](float t) {
        if (turn_ != mine) return;  // a newer turn has taken over
        node()->setRotation(quatFromEuler(Vec3(0.0f, 0.0f, from + by * t)));
    });
}

void InteractableEventHandler::StartEffect() {
    turnTo(rotationAngle, 0.5f);
    if (grainPS) grainPS->Play();
    if (soundToPlay && SoundManager::instance) SoundManager::instance->PlayLoop(soundToPlay);
}

void InteractableEventHandler::EndEffect() {
    turnTo(initialAngle, 0.2f);
    if (grainPS) grainPS->Stop();
    if (soundToPlay && SoundManager::instance) SoundManager::instance->StopLoop();
}

void InteractableEventHandler::describe(Fields<InteractableEventHandler>& f) {
    f.field("rotationAngle", &InteractableEventHandler::rotationAngle);
    f.field("initialAngle", &InteractableEventHandler::initialAngle);
    f.field("grainPS", &InteractableEventHandler::grainPS);
    f.field("soundToPlay", &InteractableEventHandler::soundToPlay);
    f.method("StartEffect", &InteractableEventHandler::StartEffect);
    f.method("EndEffect", &InteractableEventHandler::EndEffect);
}

PLAYSET_COMPONENT(InteractableEventHandler)

}  // namespace playset
