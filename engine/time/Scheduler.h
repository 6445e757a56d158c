#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"

namespace playset {

class Component;

// Runs the timed sequences and delayed calls of every behaviour, once per frame after update().
class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    RoutineId start(Component* owner, Routine routine);
    void stop(RoutineId id);
    void stopAll(const Component* owner);
    bool isRunning(RoutineId id) const;

    void delay(Component* owner, std::function<void()> call, float seconds, const void* key = nullptr);
    void cancelDelayed(const Component* owner, const void* key = nullptr);
    bool isDelayed(const Component* owner, const void* key = nullptr) const;

    // Resumes every sequence whose wait is over and runs every due delayed call.
    void tick();
    std::size_t runningCount() const { return routines_.size(); }

private:
    struct Entry {
        RoutineId id;
        std::shared_ptr<Life> owner;
        Routine::Handle handle;
        double waitStart = 0.0;
        std::uint64_t waitFrame = 0;
        bool dead = false;
    };
    struct Delayed {
        std::shared_ptr<Life> owner;
        const void* key;
        std::function<void()> call;
        double due;
        std::uint64_t frame;
        bool dead = false;
    };
    // Resumes once; false when the routine has finished (or failed, which rethrows).
    bool resume(Entry& e);
    bool due(const Entry& e) const;

    const Time& time_;
    std::vector<std::unique_ptr<Entry>> routines_;
    std::vector<std::unique_ptr<Delayed>> delayed_;
    RoutineId nextId_ = 1;
};

}  // namespace playset
