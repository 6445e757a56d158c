/*
 * Applies changes to a component's enabled flag and hands a behaviour's routines, tweens and
 * delayed calls to the engine's services. The behaviour passes itself along as owner, which is how
 * its work is later found and stopped as a group.
 */
#include "engine/scene/Component.h"

#include "engine/Engine.h"

namespace playset {

// Needs a node; callers that may run without one test node() first.
Engine& Component::engine() const { return node_->engine(); }

const std::string& Component::typeName() const {
    // The result is a reference, so the empty name must outlive the call.
    static const std::string none;
    return type_ ? type_->name : none;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && node_ && node_->activeInHierarchy() && !isDestroyed();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The flag is stored even when the engine is not told, as before awake or on an inactive node.
    enabled_ = enabled;
    if (!node_ || isDestroyed() || !awoken_ || !node_->activeInHierarchy()) return;
    if (enabled) node_->engine().enableComponent(this);
    else node_->engine().disableComponent(this);
}

void Behaviour::pauseUpdatesUntilMoved() {
    if (node()) engine().pauseUpdates(this);
}
void Behaviour::resumeUpdates() {
    if (node()) engine().resumeUpdates(this);
}

RoutineId Behaviour::startRoutine(Routine routine) { return engine().scheduler().start(this, std::move(routine)); }
void Behaviour::stopRoutine(RoutineId id) { engine().scheduler().stop(id); }
void Behaviour::stopAllRoutines() { engine().scheduler().stopAll(this); }
OwnedTweens Behaviour::tweens() { return OwnedTweens(engine().tweens(), *this); }
void Behaviour::killTweens() { engine().tweens().killOwnedBy(this); }
void Behaviour::delayCall(std::function<void()> call, float seconds, const void* key) {
    engine().scheduler().delay(this, std::move(call), seconds, key);
}
void Behaviour::cancelDelayed(const void* key) { engine().scheduler().cancelDelayed(this, key); }
// Without a node the answer is false, and the engine is not reached.
bool Behaviour::isDelayed(const void* key) const { return node() && engine().scheduler().isDelayed(this, key); }

}  // namespace playset
