/*
 * Feeds a scripted run of clock readings to one FramePacer and checks the delta it returns for
 * each.
 */
#include <gtest/gtest.h>

#include "backend/FramePacer.h"

namespace playset::test {
namespace {

TEST(FramePacer, DeltasFollowTheClockButAStallIsCapped) {
    struct Step {
        double now, expected;
        const char* what;
    } steps[] = {
        {5.000, 1.0 / 60.0, "the first frame is one 60 Hz frame, whatever the clock says"},
        {5.016, 0.016, "a normal frame"},
        {5.050, 0.034, "a slow frame"},
        {7.050, 0.1, "a two-second stall counts as 0.1 s"},
        {7.040, 0.0, "a clock that steps back counts as no time"},
        {7.060, 0.020, "and the next frame measures from the step back"},
    };
    // The rows share one pacer and depend on their order: 7.060 gives 0.020 measured from 7.040,
    // where 7.050 would give 0.010.
    backend::FramePacer pacer;
    for (const Step& s : steps) EXPECT_NEAR(pacer.tick(s.now), s.expected, 1e-9) << s.what;
}

}  // namespace
}  // namespace playset::test
