#pragma once

namespace playset::backend {

// Frame deltas from a real clock. The first frame counts as 1/60 s; a stall (a window drag, a
// breakpoint, a slow disk) counts as at most 0.1 s so nothing jumps through a tween or a wall;
// a clock that steps back counts as no time.
class FramePacer {
public:
    static constexpr double kMaxDelta = 0.1;
    static constexpr double kFirstDelta = 1.0 / 60.0;

    double tick(double nowSeconds) {
        double d = started_ ? nowSeconds - last_ : kFirstDelta;
        started_ = true;
        last_ = nowSeconds;
        if (!(d > 0.0)) d = 0.0;
        return d > kMaxDelta ? kMaxDelta : d;
    }

private:
    bool started_ = false;
    double last_ = 0.0;
};

}  // namespace playset::backend
