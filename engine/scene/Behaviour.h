#pragma once
#include <deque>
#include <functional>

#include "engine/content/Fields.h"
#include "engine/scene/Component.h"
#include "engine/scene/Statics.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"

namespace playset {

// A gameplay component: updated every frame, and the owner of everything timed it starts.
//
// Nothing outlives what it acts for. Whatever a behaviour starts to run later goes through the
// behaviour, and is owned by it:
//   tweens().move(node(), to, 0.5f).onComplete([this] { ... });   // a tween of any node
//   startRoutine(Fill());                                          // a timed sequence
//   invoke(&Collider1::JucierREst, 2.0f);  delayCall([this] { ... }, 1.0f);
// When the behaviour is destroyed (the component alone, or with its node) its tweens are killed
// without their completion steps, its sequences are never resumed and its delayed calls never
// run, so each of them may use `this` freely. Sequences also stop when the node is deactivated;
// tweens and delayed calls go on while it is inactive (or disabled) and stop only with
// killTweens()/cancelInvoke() or destruction. Other objects that a step reaches are held as
// Ref<T> and tested, as anywhere else: the idiom guards the owner, not what it works on.
class Behaviour : public Component {
public:
    bool wantsUpdate() const override { return true; }

    // The tweening service, with every tween it makes owned by this behaviour.
    OwnedTweens tweens();
    // Ends every tween this behaviour owns, without completion steps.
    void killTweens();

    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Runs a member of this behaviour after `seconds`: invoke(&Collider1::JucierREst, 2.0f).
    template <class T>
    void invoke(void (T::*member)(), float seconds) {
        T* self = static_cast<T*>(this);
        delayCall([self, member] { (self->*member)(); }, seconds, memberKey(member));
    }
    template <class T>
    void cancelInvoke(void (T::*member)()) { cancelDelayed(memberKey(member)); }
    void cancelInvoke() { cancelDelayed(nullptr); }
    template <class T>
    bool isInvoking(void (T::*member)()) const { return isDelayed(memberKey(member)); }

    // Runs any call after `seconds`, owned by this behaviour.
    void delayCall(std::function<void()> call, float seconds, const void* key = nullptr);

    template <class T>
    static void describe(Fields<T>&) {}

protected:
    // For a behaviour whose update() would change nothing until its node moves: no update()
    // calls until the node's own local transform, parent or active flag changes, the behaviour
    // is enabled again, or resumeUpdates(). A change made during the update pass by a behaviour
    // made earlier brings it back in that same pass, as if it had never paused.
    void pauseUpdatesUntilMoved();
    void resumeUpdates();

private:
    template <class M>
    static const void* memberKey(M member) {
        // A stable key per member function: the address of a static made per distinct member.
        static std::deque<M> keys;  // deque: addresses stay put
        for (auto& k : keys)
            if (k == member) return &k;
        keys.push_back(member);
        return &keys.back();
    }
    void cancelDelayed(const void* key);
    bool isDelayed(const void* key) const;
};

}  // namespace playset
