// Every play scene a child meets with a finger: everything it presses or carries, and what the
// scene hands out while it is played, is at least 60 px across at 1200x800.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "game/activities/CleaningTools.h"
#include "game/activities/Collider1.h"
#include "game/activities/FruitCrate.h"
#include "game/activities/PlayToys.h"
#include "game/interaction/Interactable.h"
#include "game/props/ObjectGenerator.h"
#include "game/props/StateChangerObject.h"
#include "game/props/SwitcherObject.h"
#include "support/World.h"

namespace playset {
namespace {

struct TargetCase {
    const char* scene;
    std::vector<const char*> handedOut;  // templates of what the scene makes while it is played
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.scene; }

class TouchTargets : public ::testing::TestWithParam<TargetCase> {};

bool isTarget(Node* n) {
    // Contact stations (a mat, a bin, the mud) are never pressed: only pressable ones count.
    if (auto* station = n->getComponent<Collider1>()) {
        auto* box = n->getComponent<Collider2D>();
        if (box && !box->isTrigger) return true;
    }
    return n->getComponent<Interactable>() || n->getComponent<PlayingBall>() || n->getComponent<TestBallDrag>() ||
           n->getComponent<SprayParticle>() || n->getComponent<SwitcherObject>() ||
           n->getComponent<StateChangerObject>() || n->getComponent<ObjectGenerator>() || n->getComponent<FruitCrate>();
}

TEST_P(TouchTargets, AreBigEnoughForAFinger) {
    const TargetCase& c = GetParam();
    auto w = test::World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / (std::string(c.scene) + ".json"));
    w->frames(2);
    std::vector<Node*> targets;
    for (Node* r : w->engine().roots())
        r->walk([&](Node* n) { if (isTarget(n)) targets.push_back(n); }, true);
    for (const char* t : c.handedOut) {
        Node* copy = w->engine().instantiate(w->engine().templateNode(t));
        copy->walk([&](Node* n) { if (isTarget(n)) targets.push_back(n); }, true);
    }
    ASSERT_GT(targets.size(), 10u);
    for (Node* n : targets) {
        auto* collider = n->getComponent<Collider2D>();
        if (!collider) continue;
        const Vec3 s = glm::abs(n->lossyScale());
        Vec2 size(0.0f);
        if (auto* box = dynamic_cast<BoxCollider2D*>(collider)) size = box->size * Vec2(s.x, s.y);
        if (auto* circle = dynamic_cast<CircleCollider2D*>(collider)) size = Vec2(circle->radius * 2.0f * s.x);
        EXPECT_GE(std::min(size.x, size.y) * 80.0f, 60.0f - 0.5f) << n->path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, TouchTargets,
    ::testing::Values(
        TargetCase{"factory", {"factory_fruit_strawberry", "factory_fruit_grapes", "factory_juice_orange"}},
        TargetCase{"house", {"house_food", "house_toy"}},
        TargetCase{"farm", {"farm_veg_carrot", "farm_veg_pumpkin", "farm_seed_bag"}}),
    [](const auto& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace playset
