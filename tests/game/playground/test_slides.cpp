// The three rides, driven as a child does: carry a kid onto a slide, watch the ride, carry again.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/characters/CharacterManager.h"
#include "support/CaseNames.h"
#include "support/World.h"

namespace playset::test {
namespace {

constexpr Vec3 kGrip{0.0f, 0.5f, 0.0f};  // where a finger takes a kid: on its body, above the feet

struct Ride {
    const char* name;
    const char* area;       // the slide's node
    Vec3 drop;              // where the kid is let go (its feet)
    const char* topState;   // the animation the kid shows on the way down
    float climb;            // how high it is at the middle of the ride
    float seconds;          // the whole ride
};

const Ride kRides[] = {
    {"Slide", "/Slide", {-4.5f, 0.5f, 0}, "movedownward", 2.0f, 3.0f},
    {"Stairs", "/Stairs", {0.0f, 0.5f, 0}, "stairsdownward", 2.0f, 3.0f},
    {"Hop", "/Hop", {4.0f, 0.5f, 0}, "stairsdownward", 1.5f, 1.5f},
};

void PrintTo(const Ride& r, std::ostream* os) { *os << r.name; }

class SlideRides : public ::testing::TestWithParam<Ride> {};

TEST_P(SlideRides, KidGoesUpComesDownAndCanBeCarriedAgain) {
    const Ride& r = GetParam();
    World w(fixture("playground_slides.json"));
    w.frames(2);
    Node* kid = w.node("/KidB");
    auto* character = kid->getComponent<CharacterManager>();
    w.drag(kid->position() + kGrip, r.drop + kGrip, 6);
    w.seconds(0.35f);  // the release wait and the snap onto the point
    ASSERT_EQ(kid->parent()->parent(), w.node(r.area)) << "the kid is not on the ride's point";
    const Vec3 start = kid->parent()->position();  // the ride begins and ends on the point
    kid->setLocalPosition(kid->localPosition() + Vec3(0, 0, 0.7f));  // a rider off the depth plane
    EXPECT_FALSE(character->isAllowToDrag) << "a rider is locked from the moment it is placed";

    // Halfway through the ride the kid is at its highest and shows the ride's animation.
    w.seconds(r.seconds * 0.5f);
    EXPECT_GT(kid->position().y, start.y + r.climb * 0.7f);
    EXPECT_EQ(kid->getComponent<Animator>()->currentState(), r.topState);
    EXPECT_FALSE(character->isAllowToDrag);

    // A finger on the rider mid-ride takes nothing.
    w.drag(kid->position() + kGrip, Vec3(6, -3, 0) + kGrip, 4);
    EXPECT_EQ(kid->parent()->parent(), w.node(r.area));

    w.seconds(r.seconds * 0.5f + 0.3f);
    EXPECT_NEAR(kid->position().y, start.y, 0.02f) << "back at the height the ride began";
    EXPECT_NEAR(kid->localPosition().z, 0.0f, 1e-5f);
    EXPECT_TRUE(character->isAllowToDrag);
    EXPECT_EQ(kid->getComponent<Animator>()->currentState(), "idleAnimation");

    // Carried off again, to the ground.
    w.drag(kid->position() + kGrip, Vec3(6, -3.3f, 0) + kGrip, 6);
    w.seconds(1.0f);
    EXPECT_NE(kid->parent() ? kid->parent()->parent() : nullptr, w.node(r.area));
    EXPECT_GT(kid->position().x, 5.0f);
}

TEST_P(SlideRides, ARiderPlacedAgainRidesAgain) {
    const Ride& r = GetParam();
    World w(fixture("playground_slides.json"));
    w.frames(2);
    Node* kid = w.node("/KidB");
    for (int ride = 0; ride < 2; ++ride) {
        w.drag(kid->position() + kGrip, r.drop + kGrip, 6);
        w.seconds(0.35f);
        ASSERT_EQ(kid->parent()->parent(), w.node(r.area)) << "ride " << ride;
        const float start = kid->parent()->position().y;
        w.seconds(r.seconds * 0.5f);
        EXPECT_GT(kid->position().y, start + r.climb * 0.7f) << "ride " << ride;
        w.seconds(r.seconds * 0.5f + 0.3f);
        EXPECT_TRUE(kid->getComponent<CharacterManager>()->isAllowToDrag) << "ride " << ride;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlideRides, ::testing::ValuesIn(kRides),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Slide, TwoRidersOnOneSlideRideEachOnTheirOwnEvent) {
    World w(fixture("playground_slides.json"));
    w.frames(2);
    Node* first = w.node("/KidA");
    Node* second = w.node("/KidB");
    w.drag(first->position() + kGrip, Vec3(-4.5f, 0.5f, 0) + kGrip, 6);
    w.seconds(1.0f);  // the first is a third up its climb when the second arrives
    w.drag(second->position() + kGrip, Vec3(-3.5f, 0.5f, 0) + kGrip, 6);
    w.seconds(0.35f);
    ASSERT_NE(first->parent(), second->parent()) << "each on its own point";
    EXPECT_GT(first->position().y, second->position().y + 0.5f);
    w.seconds(1.0f);  // the first is coming down, the second still climbing
    EXPECT_EQ(first->getComponent<Animator>()->currentState(), "movedownward");
    EXPECT_NE(second->getComponent<Animator>()->currentState(), "movedownward");
    EXPECT_FALSE(first->getComponent<CharacterManager>()->isAllowToDrag);
    w.seconds(1.0f);  // the first is done, the second on its way down
    EXPECT_TRUE(first->getComponent<CharacterManager>()->isAllowToDrag);
    EXPECT_FALSE(second->getComponent<CharacterManager>()->isAllowToDrag);
    w.seconds(1.2f);
    EXPECT_TRUE(second->getComponent<CharacterManager>()->isAllowToDrag);
}

}  // namespace
}  // namespace playset::test
