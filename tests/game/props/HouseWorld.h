#pragma once
// Shared steps of the house prop tests: a fixture world, and taps and drags as a finger does them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"
#include "support/World.h"

namespace playset::test {

class HouseProps : public ::testing::Test {
protected:
    void open(const std::string& fixtureName) {
        w = std::make_unique<World>(fixture(fixtureName));
        w->frames(2);
    }
    // A short tap: down for a frame, then up, then a little time for the release to settle.
    void tapAt(Vec3 world) {
        w->touchDownAt(world);
        w->frames(1);
        w->touchUp();
        w->frames(1);
    }
    void tap(const std::string& path) { tapAt(w->node(path)->position()); }
    bool draggable(const std::string& path) { return w->node(path)->getComponent<Interactable>()->isAllowToDrag; }
    std::unique_ptr<World> w;
};

}  // namespace playset::test
