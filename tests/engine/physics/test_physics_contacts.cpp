// Trigger and collision callbacks over physics steps, bodies, and changes made from callbacks.
#include <gtest/gtest.h>

#include <ostream>

#include "support/World.h"

namespace playset {

// Writes down every contact callback its node receives; can act on the first trigger contact.
class PhysicsProbe : public Behaviour {
public:
    std::vector<std::string> log;
    // Every probe's entries as "Node event:Other", kept after the probes are gone.
    static inline std::vector<std::string> journal;
    Collision2D lastCollision;
    bool destroyOtherOnEnter = false;
    bool destroySelfOnEnter = false;
    bool disableOwnColliderOnEnter = false;

    void note(const std::string& entry) {
        log.push_back(entry);
        journal.push_back(node()->name + " " + entry);
    }
    void onTriggerEnter(Collider2D& other) override {
        note("enter:" + other.node()->name);
        if (destroyOtherOnEnter) engine().destroy(other.node());
        if (destroySelfOnEnter) engine().destroy(node());
        if (disableOwnColliderOnEnter) getComponent<Collider2D>()->setEnabled(false);
    }
    void onTriggerStay(Collider2D& other) override { note("stay:" + other.node()->name); }
    void onTriggerExit(Collider2D& other) override { note("exit:" + other.node()->name); }
    void onCollisionEnter(const Collision2D& c) override {
        note("collide:" + c.collider->node()->name);
        lastCollision = c;
    }
    int count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
    static void describe(Fields<PhysicsProbe>&) {}
};
PLAYSET_COMPONENT(PhysicsProbe)

namespace {

using test::World;

class PhysicsContacts : public ::testing::Test {
protected:
    World w{test::fixture("physics_contacts.json")};
    PhysicsProbe& probe(const std::string& path) { return *w.node(path)->getComponent<PhysicsProbe>(); }
    long long steps() { return w->physics().stepCount(); }
    // Runs frames until `n` more physics steps have been taken.
    void runSteps(long long n) {
        const long long until = steps() + n;
        while (steps() < until) w.frames(1);
    }
};

TEST_F(PhysicsContacts, TriggerBeginsContinuesOncePerStepAndEnds) {
    Node* floater = w.node("/Floater");
    w.frames(2);
    floater->setPosition(Vec3(10, 0.5f, 0));  // moved by code into the trigger zone
    runSteps(7);
    floater->setPosition(Vec3(10, 10, 0));
    runSteps(3);
    std::vector<std::string> expected{"enter:Zone"};
    for (int i = 0; i < 6; ++i) expected.push_back("stay:Zone");
    expected.push_back("exit:Zone");
    EXPECT_EQ(probe("/Floater").log, expected);
    EXPECT_EQ(probe("/Zone").count("enter:Floater"), 1);
    EXPECT_EQ(probe("/Zone").count("stay:Floater"), 6);
    EXPECT_EQ(probe("/Zone").count("exit:Floater"), 1);
    // A trigger pushes nothing: the floater stays where code put it.
    EXPECT_EQ(floater->position(), Vec3(10, 10, 0));
}

TEST_F(PhysicsContacts, FallingBodyLandsOnTheGroundOnce) {
    Node* ball = w.node("/Ball");
    w.seconds(0.5f);
    // Free fall: about g t^2 / 2 after 25 steps of 0.02 s.
    EXPECT_NEAR(ball->position().y, -0.5f * 9.81f * 0.5f * 0.5f, 0.1f);
    EXPECT_LT(ball->getComponent<Rigidbody2D>()->velocity.y, -4.0f);
    EXPECT_TRUE(probe("/Ball").log.empty());
    w.seconds(2.0f);
    EXPECT_EQ(probe("/Ball").log, (std::vector<std::string>{"collide:Ground"}));
    EXPECT_EQ(probe("/Ground").log, (std::vector<std::string>{"collide:Ball"}));
    const Collision2D& c = probe("/Ball").lastCollision;
    EXPECT_EQ(c.otherCollider, ball->getComponent<Collider2D>());
    EXPECT_EQ(c.rigidbody, nullptr);  // the ground has no body
    EXPECT_LT(c.relativeVelocity.y, -5.0f);
    EXPECT_NEAR(c.point.y, -4.5f, 0.05f);
    EXPECT_EQ(probe("/Ground").lastCollision.rigidbody, ball->getComponent<Rigidbody2D>());
    // Resting on the ground's top face at -4.5.
    EXPECT_NEAR(ball->position().y, -4.0f, 0.02f);
}

TEST_F(PhysicsContacts, BodyTakesForcesVelocityAndCanBeRemoved) {
    Node* floater = w.node("/Floater");
    auto* rb = floater->getComponent<Rigidbody2D>();
    rb->mass = 2.0f;
    w.frames(2);
    rb->AddForce(Vec2(10, 0));  // over one step: dv = F / m * 0.02
    runSteps(1);
    EXPECT_NEAR(rb->velocity.x, 0.1f, 1e-4f);
    runSteps(1);
    EXPECT_NEAR(rb->velocity.x, 0.1f, 1e-4f);  // the force acted once
    rb->velocity = Vec2(0, -1);
    const float y = floater->position().y;
    runSteps(10);
    EXPECT_NEAR(floater->position().y, y - 0.2f, 1e-3f);

    // Without its body the node stays put, and its collider is still found there.
    w->destroy(rb);
    w.frames(1);
    const Vec3 rest = floater->position();
    runSteps(5);
    EXPECT_EQ(floater->position(), rest);
    ASSERT_EQ(w->physics().overlapPoint(Vec2(rest)), floater->getComponent<Collider2D>());
    EXPECT_EQ(floater->getComponent<Collider2D>()->attachedRigidbody(), nullptr);

    // A body added at run time picks the collider up and falls under gravity.
    floater->addComponent<Rigidbody2D>();
    runSteps(10);
    EXPECT_LT(floater->position().y, rest.y - 0.05f);
}

TEST_F(PhysicsContacts, CollidersBelowABodyMoveWithItUntilTheyLeaveIt) {
    Node* floater = w.node("/Floater");
    Node* arm = w->createNode("Arm", floater);
    arm->setLocalPosition(Vec3(2, 0, 0));
    auto* armBox = arm->addComponent<BoxCollider2D>();
    auto* rb = floater->getComponent<Rigidbody2D>();
    EXPECT_EQ(armBox->attachedRigidbody(), rb);
    rb->velocity = Vec2(1, 0);
    runSteps(10);  // 0.2 to the right
    EXPECT_EQ(w->physics().overlapPoint({12.15f, 10}), armBox);
    // Taken off the body, the arm stays where it was let go.
    arm->setParent(nullptr);
    w.frames(1);
    EXPECT_EQ(armBox->attachedRigidbody(), nullptr);
    const Vec3 letGo = arm->position();
    runSteps(10);
    EXPECT_EQ(arm->position(), letGo);
    EXPECT_EQ(w->physics().overlapPoint(Vec2(letGo)), armBox);
    EXPECT_GT(floater->position().x, letGo.x - 2.0f + 0.15f);
}

TEST_F(PhysicsContacts, ColliderLeavingWhileTouchingEndsThePairAtOnce) {
    w.frames(2);
    w.node("/Floater")->setPosition(Vec3(10, 0, 0));
    runSteps(2);
    ASSERT_EQ(probe("/Zone").log, (std::vector<std::string>{"enter:Floater", "stay:Floater"}));
    // Switched off: the zone hears the end right away; the floater's own node does not.
    w.node("/Floater")->getComponent<Collider2D>()->setEnabled(false);
    EXPECT_EQ(probe("/Zone").log.back(), "exit:Floater");
    EXPECT_EQ(probe("/Floater").log, (std::vector<std::string>{"enter:Zone", "stay:Zone"}));
    runSteps(3);
    EXPECT_EQ(probe("/Zone").count("stay:Floater"), 1);
    // Back on while still inside: a new contact begins at the next step.
    w.node("/Floater")->getComponent<Collider2D>()->setEnabled(true);
    runSteps(1);
    EXPECT_EQ(probe("/Zone").log.back(), "enter:Floater");
    // The zone's node deactivated: the floater hears the end.
    w.node("/Zone")->setActive(false);
    EXPECT_EQ(probe("/Floater").log.back(), "exit:Zone");
}

struct CallbackCase {
    const char* name;
    bool zoneDestroysOther, floaterDestroysSelf, zoneDisablesOwn;
    std::vector<std::string> journal;  // every callback in order, over half a second
};

// Failures and test lists show the case's name, not its bytes.
void PrintTo(const CallbackCase& c, std::ostream* os) { *os << c.name; }

class PhysicsContactCallbacks : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(PhysicsContactCallbacks, ChangesMadeFromACallbackAreSafe) {
    const CallbackCase& c = GetParam();
    World w(test::fixture("physics_contacts.json"));
    w.node("/Zone")->getComponent<PhysicsProbe>()->destroyOtherOnEnter = c.zoneDestroysOther;
    w.node("/Zone")->getComponent<PhysicsProbe>()->disableOwnColliderOnEnter = c.zoneDisablesOwn;
    w.node("/Floater")->getComponent<PhysicsProbe>()->destroySelfOnEnter = c.floaterDestroysSelf;
    w.node("/Ball")->setActive(false);
    w.frames(2);
    PhysicsProbe::journal.clear();
    w.node("/Floater")->setPosition(Vec3(10, 0, 0));
    w.seconds(0.5f);
    EXPECT_EQ(PhysicsProbe::journal, c.journal);
    EXPECT_EQ(w->nodeAtPath("/Floater") != nullptr, !c.zoneDestroysOther && !c.floaterDestroysSelf);
}

// The zone was made first, so it hears each contact first; a contact ended from a callback is
// heard after the callback's own event has reached both sides, and only by colliders still there.
INSTANTIATE_TEST_SUITE_P(
    Cases, PhysicsContactCallbacks,
    ::testing::Values(
        CallbackCase{"DestroyTheOther", true, false, false, {"Zone enter:Floater", "Zone exit:Floater"}},
        CallbackCase{"DestroySelf", false, true, false,
                     {"Zone enter:Floater", "Floater enter:Zone", "Zone exit:Floater"}},
        CallbackCase{"DisableOwnCollider", false, false, true,
                     {"Zone enter:Floater", "Floater enter:Zone", "Floater exit:Zone"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playset
