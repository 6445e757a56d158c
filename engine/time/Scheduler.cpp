/*
 * Keeps coroutines and delayed calls in two lists and advances both from tick, routines first.
 * Stopping or cancelling only marks an entry dead, and tick later frees the coroutine frames and
 * erases the marked entries. Entries sit behind unique_ptr, so references to them stay valid when
 * running code adds more. Owners are watched through their shared Life record, whose object
 * pointer is null once the owner is gone.
 */
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace playset {

namespace {
// Frame times are sums of float steps: allow for their rounding when comparing with a wait.
constexpr double kTimeSlack = 1e-6;

// An inactive owner ends its routines at the next tick rather than pausing them. Delayed calls are
// less strict and need only a living owner.
bool ownerRuns(const std::shared_ptr<Life>& life) {
    auto* c = static_cast<Component*>(life->object);
    return c && c->node() && c->node()->activeInHierarchy();
}
}  // namespace

Scheduler::~Scheduler() {
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
}

RoutineId Scheduler::start(Component* owner, Routine routine) {
    auto handle = routine.release();
    // Ids begin at 1, so 0 can stand for an empty routine that never started.
    if (!handle) return 0;
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = owner->life();
    e->handle = handle;
    Entry& ref = *e;
    routines_.push_back(std::move(e));
    if (!resume(ref)) {
        ref.dead = true;
        // A finished coroutine stays suspended at its end, so its frame must be destroyed by hand.
        // Emptying the handle keeps tick and the destructor from destroying it again.
        if (ref.handle) { ref.handle.destroy(); ref.handle = {}; }
    }
    return ref.id;
}

bool Scheduler::resume(Entry& e) {
    auto& p = e.handle.promise();
    p.wait = Routine::WaitKind::None;
    e.handle.resume();
    if (p.error) {
        auto err = p.error;
        p.error = nullptr;
        std::rethrow_exception(err);
    }
    if (e.handle.done()) return false;
    e.waitStart = time_.time();
    e.waitFrame = time_.frameCount();
    return true;
}

bool Scheduler::due(const Entry& e) const {
    if (time_.frameCount() <= e.waitFrame) return false;  // never in the frame the wait began
    const auto& p = e.handle.promise();
    switch (p.wait) {
        case Routine::WaitKind::Frame: return true;
        // With frames of 0.02, wait(0.05) resumes on the third frame, when 0.06 has passed.
        case Routine::WaitKind::Seconds: return time_.time() - e.waitStart + kTimeSlack >= p.seconds;
        case Routine::WaitKind::None: return true;
    }
    return true;
}

void Scheduler::stop(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id) e->dead = true;
}

void Scheduler::stopAll(const Component* owner) {
    for (auto& e : routines_)
        if (e->owner->object == owner || e->owner->object == nullptr) e->dead = true;
}

bool Scheduler::isRunning(RoutineId id) const {
    for (auto& e : routines_)
        if (e->id == id && !e->dead) return true;
    return false;
}

void Scheduler::delay(Component* owner, std::function<void()> call, float seconds, const void* key) {
    auto d = std::make_unique<Delayed>();
    d->owner = owner->life();
    d->key = key;
    d->call = std::move(call);
    d->due = time_.time() + seconds;
    d->frame = time_.frameCount();
    delayed_.push_back(std::move(d));
}

void Scheduler::cancelDelayed(const Component* owner, const void* key) {
    // A null key matches all of the owner's delayed calls.
    for (auto& d : delayed_)
        if (d->owner->object == owner && (!key || d->key == key)) d->dead = true;
}

bool Scheduler::isDelayed(const Component* owner, const void* key) const {
    for (auto& d : delayed_)
        if (!d->dead && d->owner->object == owner && (!key || d->key == key)) return true;
    return false;
}

void Scheduler::tick() {
    // Entries added while ticking wait for the next frame.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = *routines_[i];
        if (e.dead) continue;
        if (!ownerRuns(e.owner)) { e.dead = true; continue; }
        if (!due(e)) continue;
        if (!resume(e)) e.dead = true;
    }
    for (auto& e : routines_)
        if (e->dead && e->handle) { e->handle.destroy(); e->handle = {}; }
    std::erase_if(routines_, [](const std::unique_ptr<Entry>& e) { return e->dead; });

    // Read after the routines have run, so calls they just delayed are included, but the frame
    // test below holds those back until the next frame.
    const std::size_t dcount = delayed_.size();
    for (std::size_t i = 0; i < dcount; ++i) {
        Delayed& d = *delayed_[i];
        if (d.dead) continue;
        if (!d.owner->object) { d.dead = true; continue; }
        if (time_.frameCount() <= d.frame || time_.time() + kTimeSlack < d.due) continue;
        // Marked dead and moved out before it runs, so isDelayed no longer reports it and the call
        // can delay itself again.
        d.dead = true;
        auto call = std::move(d.call);
        call();
    }
    std::erase_if(delayed_, [](const std::unique_ptr<Delayed>& d) { return d->dead; });
}

}  // namespace playset
