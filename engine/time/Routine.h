#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace playset {

// A timed sequence: a coroutine owned by a behaviour and resumed by the engine's frame loop.
//   Routine fill() { while (level < 0.6f) { co_await wait(0.05f); level += 0.01f; } }
//   startRoutine(fill());
// It runs at once up to its first wait, like a plain call, and then once per frame at most.
class Routine {
public:
    enum class WaitKind { None, Seconds, Frame };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0.0f;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// co_await wait(s): resume on the first frame whose time is at least s after the wait began
// (never in the frame it began).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = Routine::WaitKind::Seconds;
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// co_await nextFrame(): resume in the next frame.
struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::WaitKind::Frame; }
    void await_resume() const noexcept {}
};

inline WaitSeconds wait(float seconds) { return WaitSeconds{seconds}; }
inline WaitFrame nextFrame() { return WaitFrame{}; }

using RoutineId = std::uint64_t;

}  // namespace playset
