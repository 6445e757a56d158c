// Static colliders share static bodies: contacts with them still begin and end, and a static
// collider moved by code is found by the very next query at its new place only.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/World.h"

namespace playset {

// Counts the trigger contacts its node hears, by the other node's name.
class StaticContactProbe : public Behaviour {
public:
    std::vector<std::string> log;
    void onTriggerEnter(Collider2D& other) override { log.push_back("enter:" + other.node()->name); }
    void onTriggerExit(Collider2D& other) override { log.push_back("exit:" + other.node()->name); }
    void onCollisionEnter(const Collision2D& c) override { log.push_back("collide:" + c.collider->node()->name); }
    int count(const std::string& e) const { return static_cast<int>(std::count(log.begin(), log.end(), e)); }
    static void describe(Fields<StaticContactProbe>&) {}
};
PLAYSET_COMPONENT(StaticContactProbe)

namespace {

using test::World;

// A row of 200 static boxes (more than one shared body holds) and a dynamic ball without gravity.
class StaticBodies : public ::testing::Test {
protected:
    World w{R"({"name": "Statics", "nodes": []})"};
    std::vector<Node*> boxes;
    Node* ball = nullptr;
    StaticContactProbe* probe = nullptr;

    void SetUp() override {
        for (int i = 0; i < 200; ++i) {
            Node* n = w->createNode("Box" + std::to_string(i));
            n->setPosition(Vec3(static_cast<float>(i) * 2.0f, 0.0f, 0.0f));
            auto* c = n->addComponent<BoxCollider2D>();
            c->size = Vec2(1.0f);
            c->isTrigger = true;
            boxes.push_back(n);
        }
        ball = w->createNode("Ball");
        ball->setPosition(Vec3(-10.0f, 10.0f, 0.0f));
        ball->addComponent<CircleCollider2D>()->radius = 0.3f;
        ball->addComponent<Rigidbody2D>()->gravityScale = 0.0f;
        probe = ball->addComponent<StaticContactProbe>();
        w.frames(2);
    }
};

TEST_F(StaticBodies, AMovedStaticColliderIsFoundByTheVeryNextQueryOnlyAtItsNewPlace) {
    for (int which : {0, 63, 64, 199}) {  // on the first, at a body's end, the next, the last
        Node* box = boxes[static_cast<std::size_t>(which)];
        const Vec2 was(box->position());
        box->setPosition(Vec3(500.0f, 40.0f + static_cast<float>(which), 0.0f));
        Collider2D* here = w->physics().overlapPoint(Vec2(500.0f, 40.0f + static_cast<float>(which)));
        EXPECT_EQ(here, box->getComponent<Collider2D>()) << "box " << which;
        EXPECT_EQ(w->physics().overlapPoint(was), nullptr) << "box " << which;
        // A ray finds it there too, and a still frame keeps it there.
        w.frames(1);
        auto hits = w->physics().raycastAll(Vec2(500.0f, -100.0f), Vec2(0.0f, 1.0f));
        EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const RaycastHit2D& h) { return h.collider->node() == box; }))
            << "box " << which;
        box->setPosition(Vec3(was, 0.0f));
    }
}

TEST_F(StaticBodies, AStaticColliderMovedThroughItsParentIsFoundAtOnce) {
    Node* holder = w->createNode("Holder");
    boxes[70]->setParent(holder);
    w.frames(1);
    holder->setPosition(Vec3(0.0f, -30.0f, 0.0f));
    EXPECT_EQ(w->physics().overlapPoint(Vec2(140.0f, -30.0f)), boxes[70]->getComponent<Collider2D>());
}

TEST_F(StaticBodies, AFieldAssignedInAStillSceneIsTakenAtTheNextUpdate) {
    w.frames(3);  // nothing moves
    boxes[100]->getComponent<BoxCollider2D>()->size = Vec2(3.0f);
    w.frames(1);
    EXPECT_EQ(w->physics().overlapPoint(Vec2(201.4f, 0.0f)), boxes[100]->getComponent<Collider2D>());
}

TEST_F(StaticBodies, ContactsBeginAndEndWhenTheBallOrAStaticColliderMoves) {
    // The ball moved onto a box, then away.
    ball->setPosition(Vec3(20.0f, 0.0f, 0.0f));
    w.frames(3);
    EXPECT_EQ(probe->count("enter:Box10"), 1);
    ball->setPosition(Vec3(-10.0f, 10.0f, 0.0f));
    w.frames(3);
    EXPECT_EQ(probe->count("exit:Box10"), 1);
    // A static box moved onto the resting ball, then away: the same one step later each.
    const long long before = w->physics().stepCount();
    boxes[130]->setPosition(Vec3(-10.0f, 10.0f, 0.0f));
    while (w->physics().stepCount() == before) w.frames(1);
    EXPECT_EQ(probe->count("enter:Box130"), 1) << "in the first step after the move";
    boxes[130]->setPosition(Vec3(260.0f, 0.0f, 0.0f));
    const long long after = w->physics().stepCount();
    while (w->physics().stepCount() == after) w.frames(1);
    EXPECT_EQ(probe->count("exit:Box130"), 1) << "in the first step after the move";
    // A solid box dropped in the ball's way: a collision begins.
    auto* solid = boxes[131]->getComponent<BoxCollider2D>();
    solid->isTrigger = false;
    boxes[131]->setPosition(Vec3(-10.0f, 10.2f, 0.0f));
    w.frames(3);
    EXPECT_EQ(probe->count("collide:Box131"), 1);
}

TEST_F(StaticBodies, ADestroyedStaticColliderEndsItsContactAndLeavesTheOthers) {
    ball->setPosition(Vec3(40.0f, 0.0f, 0.0f));
    w.frames(3);
    ASSERT_EQ(probe->count("enter:Box20"), 1);
    w->destroy(boxes[20]);
    w.frames(2);
    EXPECT_EQ(probe->count("exit:Box20"), 1);
    for (int i : {0, 19, 21, 199})
        EXPECT_EQ(w->physics().overlapPoint(Vec2(static_cast<float>(i) * 2.0f, 0.0f)), boxes[static_cast<std::size_t>(i)]->getComponent<Collider2D>());
}

TEST_F(StaticBodies, EveryQuerySeesWhatMovedSinceTheLastOne) {
    Collider2D* box = boxes[5]->getComponent<Collider2D>();
    auto at = [&](float x, float y) { return w->physics().overlapPoint(Vec2(x, y)); };
    // Two moves with a query between them, all in one frame.
    boxes[5]->setPosition(Vec3(0.0f, 50.0f, 0.0f));
    EXPECT_EQ(at(0.0f, 50.0f), box);
    boxes[5]->setPosition(Vec3(0.0f, 60.0f, 0.0f));
    EXPECT_EQ(at(0.0f, 60.0f), box);
    EXPECT_EQ(at(0.0f, 50.0f), nullptr);
    // Moved while its parent was inactive, then woken: at its new place at once.
    Node* holder = w->createNode("Holder");
    boxes[5]->setParent(holder);
    holder->setActive(false);
    EXPECT_EQ(at(0.0f, 60.0f), nullptr);
    boxes[5]->setPosition(Vec3(0.0f, 70.0f, 0.0f));
    holder->setLocalPosition(Vec3(1.0f, 0.0f, 0.0f));
    holder->setActive(true);
    EXPECT_EQ(at(1.0f, 70.0f), box);
    // A field assigned in a still scene is taken by the first query after any node moved.
    w.frames(2);
    boxes[6]->getComponent<BoxCollider2D>()->size = Vec2(3.0f);
    boxes[150]->setPosition(Vec3(301.0f, 0.0f, 0.0f));
    EXPECT_EQ(at(13.4f, 0.0f), boxes[6]->getComponent<Collider2D>());
}

TEST_F(StaticBodies, AColliderPutUnderAMovingBodyMovesWithItAndStaysWhenTakenOff) {
    ball->getComponent<Rigidbody2D>()->velocity = Vec2(5.0f, 0.0f);
    w.frames(1);
    boxes[8]->setParent(ball);
    w.frames(30);  // half a second: 2.5 units
    const Vec2 with(boxes[8]->position());
    EXPECT_EQ(w->physics().overlapPoint(with), boxes[8]->getComponent<Collider2D>());
    EXPECT_EQ(boxes[8]->getComponent<Collider2D>()->attachedRigidbody(), ball->getComponent<Rigidbody2D>());
    boxes[8]->setParent(nullptr);
    w.frames(30);
    EXPECT_EQ(Vec2(boxes[8]->position()), with) << "left behind where it was taken off";
    EXPECT_EQ(w->physics().overlapPoint(with), boxes[8]->getComponent<Collider2D>());
    EXPECT_EQ(boxes[8]->getComponent<Collider2D>()->attachedRigidbody(), nullptr);
}

TEST_F(StaticBodies, ABodyRemovedRightAfterItsColliderWasTakenOffLeavesTheColliderWhole) {
    boxes[9]->setParent(ball);
    w.frames(1);
    ASSERT_EQ(boxes[9]->getComponent<Collider2D>()->attachedRigidbody(), ball->getComponent<Rigidbody2D>());
    boxes[9]->setParent(nullptr);  // no update between: the world still counts it as the ball's
    w->destroy(ball->getComponent<Rigidbody2D>());
    const Vec2 at(boxes[9]->position());
    EXPECT_EQ(w->physics().overlapPoint(at), boxes[9]->getComponent<Collider2D>());
    w.frames(3);
    EXPECT_EQ(w->physics().overlapPoint(at), boxes[9]->getComponent<Collider2D>());
    EXPECT_EQ(boxes[9]->getComponent<Collider2D>()->attachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace playset
