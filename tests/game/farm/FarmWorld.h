#pragma once
// Shared steps of the farm tests: a fixture world and a finger that drops, taps and waits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/interaction/Interactable.h"
#include "support/World.h"

namespace playset::test {

class FarmTest : public ::testing::Test {
protected:
    void open(const std::string& fixtureName) {
        w = std::make_unique<World>(fixture(fixtureName));
        w->frames(2);
    }
    // Carries the object to `to`, lets go, and waits for the release to settle.
    void dropAt(const std::string& path, Vec3 to) {
        w->drag(w->node(path)->position(), to, 10);
        w->seconds(0.1f);
    }
    void tapAt(Vec3 world) {
        w->touchDownAt(world);
        w->frames(1);
        w->touchUp();
        w->frames(1);
    }
    // Frames until `done` holds (at most `limit` seconds); the seconds it took.
    float until(const std::function<bool()>& done, float limit = 5.0f) {
        float t = 0.0f;
        while (!done() && t < limit) {
            w->frames(1);
            t += 1.0f / 60.0f;
        }
        EXPECT_TRUE(done()) << "still not done after " << limit << " s";
        return t;
    }
    // Drops the bag on the plot and runs frames until the plant appears on the middle point.
    Node* sow(const std::string& seed, const std::string& plot) {
        w->drag(w->node(seed)->position(), w->node(plot)->position(), 10);
        Node* point = w->node(plot + "/P1");
        const std::string bag = seed.substr(1);
        // The bag itself lies on the point while it slides onto it.
        until([&] { return point->childCount() > 0 && point->child(0)->name != bag; });
        return point->child(0);
    }
    int logCount(const std::string& line) {
        int n = 0;
        for (auto& l : w->engine().log().lines()) n += l == line;
        return n;
    }
    std::unique_ptr<World> w;
};

}  // namespace playset::test
