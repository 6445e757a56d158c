#pragma once
#include <cstdint>

namespace playset {

// Frame time, fed by the runner: the real clock in the game, a fixed step in tests.
class Time {
public:
    float deltaTime() const { return delta_; }
    // Seconds since the engine started, accumulated in double so long sessions keep precision.
    double time() const { return elapsed_; }
    std::uint64_t frameCount() const { return frames_; }
    static constexpr float fixedDeltaTime = 0.02f;

    void advance(float delta) {
        delta_ = delta;
        elapsed_ += delta;
        ++frames_;
    }

private:
    float delta_ = 0.0f;
    double elapsed_ = 0.0;
    std::uint64_t frames_ = 0;
};

}  // namespace playset
