// Overlap and ray queries: exact shapes, masks, what is skipped, order, freshness after moves.
#include <gtest/gtest.h>

#include "support/World.h"

namespace playset {
namespace {

using test::World;

std::vector<std::string> names(const std::vector<Collider2D*>& colliders) {
    std::vector<std::string> out;
    for (Collider2D* c : colliders) out.push_back(c->node()->name);
    return out;
}

class PhysicsQueries : public ::testing::Test {
protected:
    World w{test::fixture("physics_queries.json")};
    Physics& physics() { return w->physics(); }
    std::vector<std::string> at(Vec2 p, float r, int mask = -1) { return names(physics().overlapCircleAll(p, r, mask)); }
};

TEST_F(PhysicsQueries, OverlapTestsTheShapeNotItsBox) {
    // The diamond is a 2x2 box turned 45 degrees: its box reaches +-1.414, its edge x + y = 1.414.
    struct Case {
        Vec2 center;
        float radius;
        bool found;
    } cases[] = {
        {{1.3f, 1.3f}, 0.2f, false},   // inside the box's corner, far from the edge
        {{0.8f, 0.8f}, 0.1f, false},   // 0.131 from the edge
        {{0.8f, 0.8f}, 0.14f, true},
        {{0.0f, 0.0f}, 0.01f, true},   // centre inside
        {{1.5f, 0.0f}, 0.09f, true},   // just past the tip (0.086 away)
        {{1.5f, 0.0f}, 0.08f, false},
        // The disc is scaled (1, 3): radius 0.5 * 3 in every direction.
        {{-4.0f + 1.45f, 4.0f}, 0.0f, true},
        {{-4.0f + 1.55f, 4.0f}, 0.0f, false},
    };
    for (const Case& c : cases) {
        const bool found = !physics().overlapCircleAll(c.center, c.radius).empty();
        EXPECT_EQ(found, c.found) << "circle at (" << c.center.x << ", " << c.center.y << ") r " << c.radius;
    }
}

TEST_F(PhysicsQueries, LayerMaskSelectsNodeLayers) {
    const int interactable = 1 << 8;
    EXPECT_EQ(at({5, 0}, 0.1f), (std::vector<std::string>{"OnInteractable", "OnDefault"}));
    EXPECT_EQ(at({5, 0}, 0.1f, interactable), (std::vector<std::string>{"OnInteractable"}));
    EXPECT_EQ(at({5, 0}, 0.1f, 1 << 3), (std::vector<std::string>{}));
    // A layer changed at run time counts at once.
    w.node("/Picks/OnDefault")->layer = 8;
    EXPECT_EQ(at({5, 0}, 0.1f, interactable), (std::vector<std::string>{"OnInteractable", "OnDefault"}));
}

TEST_F(PhysicsQueries, TriggersCountDisabledAndInactiveDoNot) {
    EXPECT_EQ(at({-5, 0}, 0.1f), (std::vector<std::string>{"Area", "Solid"}));
    w.node("/Pile/Switched")->getComponent<Collider2D>()->setEnabled(true);
    w.node("/Pile/Asleep")->setActive(true);
    EXPECT_EQ(at({-5, 0}, 0.1f), (std::vector<std::string>{"Area", "Switched", "Asleep", "Solid"}));
    w.node("/Pile")->setActive(false);
    EXPECT_EQ(at({-5, 0}, 0.1f), (std::vector<std::string>{}));
    EXPECT_EQ(physics().raycastAll({-5, 0.5f}, {0, -1}).size(), 0u);
}

TEST_F(PhysicsQueries, OverlapOrderIsCreationOrderAndSurvivesSwitching) {
    Node* pile = w.node("/Pile");
    Node* late = w->createNode("Late", pile);
    late->addComponent<CircleCollider2D>();
    EXPECT_EQ(at({-5, 0}, 0.1f), (std::vector<std::string>{"Area", "Solid", "Late"}));
    // Switching the first off and on, or moving it away and back, keeps its place.
    Collider2D* area = w.node("/Pile/Area")->getComponent<Collider2D>();
    area->setEnabled(false);
    EXPECT_EQ(at({-5, 0}, 0.1f), (std::vector<std::string>{"Solid", "Late"}));
    area->setEnabled(true);
    w.frames(3);
    EXPECT_EQ(at({-5, 0}, 0.1f), (std::vector<std::string>{"Area", "Solid", "Late"}));
    EXPECT_EQ(physics().overlapCircle({-5, 0}, 0.1f)->node()->name, "Area");
    EXPECT_EQ(physics().overlapPoint({-5, 0})->node()->name, "Area");
}

TEST_F(PhysicsQueries, NodesAreFoundWhereCodeAndTweensPutThem) {
    Node* mover = w.node("/Mover");
    mover->setPosition(Vec3(0, 12, 0));
    EXPECT_EQ(at({0, 12}, 0.1f), (std::vector<std::string>{"Mover"}));
    EXPECT_EQ(at({0, 8}, 0.1f), (std::vector<std::string>{}));

    // Scale and turn count too: a 1x1 box scaled to 4 wide reaches x = 2.
    mover->setLocalScale(Vec3(4, 1, 1));
    EXPECT_EQ(at({1.9f, 12}, 0.0f), (std::vector<std::string>{"Mover"}));
    mover->setLocalEulerAngles(Vec3(0, 0, 90));
    EXPECT_EQ(at({1.9f, 12}, 0.0f), (std::vector<std::string>{}));
    EXPECT_EQ(at({0, 13.9f}, 0.0f), (std::vector<std::string>{"Mover"}));

    // A tween's completion step asks at the end point, in the very frame the tween lands.
    mover->setLocalEulerAngles(Vec3(0));
    mover->setLocalScale(Vec3(1));
    std::vector<std::string> seen;
    w->tweens().move(mover, Vec3(-8, -8, 0), 0.2f).onComplete([&] { seen = at({-8, -8}, 0.05f); });
    w.seconds(0.3f);
    EXPECT_EQ(seen, (std::vector<std::string>{"Mover"}));
}

TEST_F(PhysicsQueries, ColliderFieldsAssignedByCodeAreTaken) {
    auto* box = w.node("/Mover")->getComponent<BoxCollider2D>();
    box->size = Vec2(6, 1);
    physics().syncTransforms();
    EXPECT_EQ(at({2.5f, 8}, 0.0f), (std::vector<std::string>{"Mover"}));
    box->offset = Vec2(10, 0);
    w.frames(1);  // the next physics update takes it
    EXPECT_EQ(at({12.5f, 8}, 0.0f), (std::vector<std::string>{"Mover"}));
    // A box shrunk to nothing is found nowhere, and comes back when it grows.
    box->size = Vec2(0);
    physics().syncTransforms();
    EXPECT_EQ(at({10, 8}, 0.5f), (std::vector<std::string>{}));
    box->size = Vec2(1);
    physics().syncTransforms();
    EXPECT_EQ(at({10, 8}, 0.1f), (std::vector<std::string>{"Mover"}));
}

TEST_F(PhysicsQueries, RayReturnsEveryHitNearestFirst) {
    auto hits = physics().raycastAll({20, 0}, {0, -1});
    std::vector<std::string> order;
    for (auto& h : hits) order.push_back(h.collider->node()->name);
    ASSERT_EQ(order, (std::vector<std::string>{"Start", "Near", "Mid", "Far"}));
    EXPECT_FLOAT_EQ(hits[0].distance, 0.0f);  // the ray starts inside
    EXPECT_NEAR(hits[1].distance, 2.5f, 1e-4f);
    EXPECT_NEAR(hits[1].point.y, -2.5f, 1e-4f);
    EXPECT_NEAR(hits[1].normal.y, 1.0f, 1e-4f);
    // The box turned 30 degrees: straight above its centre its top edge is 0.5 / cos 30 high.
    EXPECT_NEAR(hits[2].distance, 6.0f - 0.5f / 0.8660254f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 499.0f, 1e-3f);  // far away, still exact

    // A length limit stops the ray; a mask filters it; a zero direction hits nothing.
    EXPECT_EQ(physics().raycastAll({20, 0}, {0, -1}, 10.0f).size(), 3u);
    EXPECT_EQ(physics().raycastAll({20, 0}, {0, -1}, 2.0f).size(), 1u);
    EXPECT_EQ(physics().raycastAll({20, 0}, {0, -1}, std::numeric_limits<float>::infinity(), 1 << 8).size(), 0u);
    EXPECT_EQ(physics().raycastAll({20, 0}, {0, 0}).size(), 0u);
    EXPECT_EQ(physics().raycastAll({20, 0}, {0, -1}, 0.0f).size(), 1u);  // the shape it starts in
    EXPECT_EQ(physics().raycastAll({NAN, 0}, {0, -1}).size(), 0u);
    // Sideways from Near: only Aside, 2.5 away.
    auto side = physics().raycastAll({20, -3}, {5, 0});
    ASSERT_EQ(side.size(), 2u);
    EXPECT_EQ(side[0].collider->node()->name, "Near");
    EXPECT_EQ(side[1].collider->node()->name, "Aside");
    EXPECT_NEAR(side[1].distance, 2.5f, 1e-4f);
}

TEST_F(PhysicsQueries, ColliderBoundsAndPointTestFollowTheNode) {
    auto* diamond = w.node("/Diamond")->getComponent<Collider2D>();
    const Bounds b = diamond->bounds();
    EXPECT_NEAR(b.size.x, 2.0f * 1.4142136f, 1e-4f);
    EXPECT_NEAR(b.center.x, 0.0f, 1e-5f);
    EXPECT_TRUE(diamond->overlapPoint({1.4f, 0.0f}));
    EXPECT_FALSE(diamond->overlapPoint({1.0f, 1.0f}));
    w.node("/Diamond")->setPosition(Vec3(1, 0, 0));
    EXPECT_NEAR(diamond->bounds().center.x, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace playset
