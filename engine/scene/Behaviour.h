#pragma once
#include <deque>
#include <functional>

#include "engine/content/Fields.h"
#include "engine/scene/Component.h"
#include "engine/time/Routine.h"

namespace playset {

// A gameplay component: updated every frame, owns timed sequences and delayed calls.
// Sequences stop when the behaviour stops them, when its node is deactivated or destroyed;
// delayed calls are cancelled only by cancelInvoke() or destruction.
class Behaviour : public Component {
public:
    bool wantsUpdate() const override { return true; }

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
