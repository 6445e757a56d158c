// Re-parenting keeps what the player sees: world position, rotation and scale.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/World.h"

namespace playset {
namespace {

using test::World;

// Compares component by component with an absolute tolerance, so a failure tells which axis is
// off. These are EXPECT checks, so the caller carries on after a mismatch.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Same rotation, whatever the sign of the quaternion.
void expectSameRotation(const Quat& a, const Quat& b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f); }

// One parent transform to attach the child to, with angles in degrees. The parent is a root node,
// so these local values are also its world values.
struct ParentCase {
    const char* name;
    Vec3 position, euler, scale;
};

// Failures and test lists show the case's name, not its bytes.
void PrintTo(const ParentCase& c, std::ostream* os) { *os << c.name; }

class Reparent : public ::testing::TestWithParam<ParentCase> {};

// Runs once per ParentCase: place the parent, attach the child, compare world values, then detach
// and compare again. The child has a position, a 30 degree turn and a stretched x of its own, so
// an error in any of the three shows.
TEST_P(Reparent, KeepsWorldPositionRotationAndScale) {
    World w(R"({"name": "t", "nodes": [{"name": "Parent"}, {"name": "Child", "position": [1.5, -2, 3],
              "rotation": [0, 0, 30], "scale": [2, 1, 1]}]})");
    Node* parent = w.node("/Parent");
    Node* child = w.node("/Child");
    const ParentCase& c = GetParam();
    parent->setLocalPosition(c.position);
    parent->setLocalEulerAngles(c.euler);
    parent->setLocalScale(c.scale);

    // Read while the child is still a root, so the parent's values set above have no part in them.
    // They must be taken before setParent, since both later comparisons use them as the reference.
    const Vec3 pos = child->position();
    const Quat rot = child->rotation();
    child->setParent(parent);
    EXPECT_EQ(child->parent(), parent);
    expectNear(child->position(), pos);
    expectSameRotation(child->rotation(), rot);
    // A non-uniform parent scale under a relative rotation would need a shear, which no
    // transform holds; every other parent keeps the child's scale exactly, both ways.
    const bool representable = c.scale.x == c.scale.y;
    // Only x and y are compared because the child turns about z, which mixes just those two axes.
    // NonUniform (3 against 0.25) and MirroredX (-1 against 1) therefore skip the scale checks but
    // still have position and rotation checked.
    if (representable) expectNear(child->lossyScale(), Vec3(2, 1, 1));

    // A null parent makes the child a root again, so its local scale is its world scale and can be
    // read directly below. The tolerance there is wider, as rounding from both attaching and
    // detaching adds up.
    child->setParent(nullptr);
    EXPECT_EQ(child->parent(), nullptr);
    expectNear(child->position(), pos);
    expectSameRotation(child->rotation(), rot);
    if (representable) expectNear(child->localScale(), Vec3(2, 1, 1), 1e-3f);
}

TEST(Transform, NonUniformParentKeepsScaleWhenTheAxesAlign) {
    World w(R"({"name": "t", "nodes": [{"name": "Parent", "rotation": [0, 0, 90], "scale": [3, 0.25, 1]},
              {"name": "Child", "rotation": [0, 0, 90], "scale": [2, 1, 1]}]})");
    Node* child = w.node("/Child");
    child->setParent(w.node("/Parent"));
    // Both nodes are turned by 90 degrees, so no relative rotation is left and the scale divides
    // axis by axis: 2 / 3, 1 / 0.25 = 4 and 1 / 1 = 1.
    expectNear(child->localScale(), Vec3(2.0f / 3.0f, 4.0f, 1.0f));
    expectNear(child->localEulerAngles(), Vec3(0));
    child->setParent(nullptr);
    expectNear(child->localScale(), Vec3(2, 1, 1));
}

// The last argument builds each test's name from the case, so names must be unique and hold only
// letters, digits and underscores. AboutY turns the parent about a different axis than the child's
// z, which needs a full rotation product and not just a difference of angles.
INSTANTIATE_TEST_SUITE_P(
    Parents, Reparent,
    ::testing::Values(ParentCase{"Identity", Vec3(0), Vec3(0), Vec3(1)},
                      ParentCase{"Moved", Vec3(-4, 7, 1), Vec3(0), Vec3(1)},
                      ParentCase{"Rotated", Vec3(2, 1, 0), Vec3(0, 0, 135), Vec3(1)},
                      ParentCase{"RotatedScaled", Vec3(2, 1, 0), Vec3(0, 0, -60), Vec3(0.5f, 0.5f, 1)},
                      ParentCase{"NonUniform", Vec3(1, 1, 0), Vec3(0), Vec3(3, 0.25f, 1)},
                      ParentCase{"MirroredX", Vec3(0, 3, 0), Vec3(0, 0, 10), Vec3(-1, 1, 1)},
                      ParentCase{"AboutY", Vec3(0, 0, 0), Vec3(0, 70, 0), Vec3(1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transform, NestedWorldPointsAndTheirInverse) {
    World w(R"({"name": "t", "nodes": [{"name": "A", "position": [1, 2, 0], "rotation": [0, 0, 90],
              "scale": 2, "children": [{"name": "B", "position": [1, 0, 0]}]}]})");
    Node* b = w.node("/A/B");
    // One unit along A's x, which is rotated onto world y and doubled.
    expectNear(b->position(), Vec3(1, 4, 0));
    // A world position is turned into a local one by undoing A's steps in reverse. From A at (1,
    // 2) the offset is (-4, 0), turning it back by 90 degrees gives (0, 4), and halving for the
    // scale gives (0, 2).
    b->setPosition(Vec3(-3, 2, 0));
    expectNear(b->localPosition(), Vec3(0, 2, 0));
    // The same world point goes through A's own inverse, so setPosition on a child and
    // inverseTransformPoint on its parent have to agree.
    expectNear(w.node("/A")->inverseTransformPoint(Vec3(-3, 2, 0)), Vec3(0, 2, 0));
}

TEST(Transform, EulerAnglesReadInZeroTo360) {
    // Each pair holds the angles written and the angles expected back. Whole turns drop out, so
    // 725 reads as 725 - 720 = 5, and a negative angle comes back as its positive equal.
    struct Case { Vec3 set; Vec3 read; } cases[] = {
        {Vec3(0, 0, -90), Vec3(0, 0, 270)},
        {Vec3(0, 0, 360), Vec3(0, 0, 0)},
        {Vec3(0, 0, 725), Vec3(0, 0, 5)},
        {Vec3(0, 180, 0), Vec3(0, 180, 0)},
        {Vec3(30, 45, 60), Vec3(30, 45, 60)},
    };
    World w(R"({"name": "t", "nodes": [{"name": "A"}]})");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.set.x << "," << c.set.y << "," << c.set.z);
        w.node("/A")->setLocalEulerAngles(c.set);
        Vec3 e = w.node("/A")->localEulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            // Measures the difference the short way round, so 359.9999 counts as close to 0. That
            // difference of 359.9999 plus 540 is 899.9999, which leaves 179.9999 after fmod and
            // -0.0001 after taking off 180. Adding 540 also keeps the argument of fmod positive.
            EXPECT_NEAR(std::fmod(e[i] - c.read[i] + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
        }
    }
}

TEST(Transform, ReparentingToADescendantIsRefused) {
    World w(R"({"name": "t", "nodes": [{"name": "A", "children": [{"name": "B"}]}]})");
    w.node("/A")->setParent(w.node("/A/B"));
    // Accepting the call would close a loop in which A is its own ancestor. The refused call has
    // to leave both links as they were.
    EXPECT_EQ(w.node("/A")->parent(), nullptr);
    EXPECT_EQ(w.node("/A/B")->parent(), w.node("/A"));
}

// The moved-node lists a subsystem keeps to refresh only what moved.
std::vector<std::string> paths(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (Node* n : nodes) out.push_back(n->path());
    return out;
}

// Entries keep the order of each node's first change, however many changes follow. Moving,
// scaling, turning, switching active state and re-parenting each count as a change.
TEST(MovedNodes, ListsEachChangedNodeOnceUntilTakenAndNothingThatStoodStill) {
    World w(R"({"name": "t", "nodes": [{"name": "A", "children": [{"name": "B"}]}, {"name": "C"}, {"name": "D"}]})");
    MovedNodes moved(w.engine());
    w.frames(2);
    EXPECT_TRUE(moved.empty()) << "a still scene lists nothing";
    Node* a = w.node("/A");
    a->setLocalPosition(Vec3(1, 0, 0));
    a->setLocalScale(Vec3(2));
    a->setLocalPosition(a->localPosition());  // the value it has: no move
    w.node("/C")->setActive(false);
    w.node("/A/B")->setLocalEulerAngles(Vec3(0, 0, 45));
    w.node("/D")->setParent(a);
    // Paths are worked out here, after the changes, so D appears under its new parent as /A/D.
    EXPECT_EQ(paths(moved.take()), (std::vector<std::string>{"/A", "/C", "/A/B", "/A/D"}));
    EXPECT_TRUE(moved.empty());
    a->setLocalPosition(Vec3(2, 0, 0));
    // B and D moved in the world along with A, yet only A is listed. Whoever reads the list has to
    // reach the descendants from the listed node.
    EXPECT_EQ(paths(moved.take()), (std::vector<std::string>{"/A"})) << "listed again once taken";
}

TEST(MovedNodes, EachSubscriptionHasItsOwnListAndFreedNodesLeaveThem) {
    World w(R"({"name": "t", "nodes": [{"name": "A", "children": [{"name": "B"}]}, {"name": "C"}]})");
    MovedNodes first(w.engine());
    auto second = std::make_unique<MovedNodes>(w.engine());
    w.node("/A/B")->setLocalPosition(Vec3(1, 0, 0));
    w.node("/C")->setLocalPosition(Vec3(1, 0, 0));
    // Taking empties this subscription's list only. The second one still holds B and C, and C's
    // next move does not list it there twice.
    EXPECT_EQ(first.take().size(), 2u);
    w.node("/C")->setLocalPosition(Vec3(2, 0, 0));
    EXPECT_EQ(paths(first.take()), (std::vector<std::string>{"/C"}));
    EXPECT_EQ(paths(second->take()), (std::vector<std::string>{"/A/B", "/C"})) << "the other list kept its own";
    second.reset();
    Node* b = w.node("/A/B");
    b->setLocalPosition(Vec3(3, 0, 0));
    // Destroying A takes its child B with it, but the memory stays until the frame ends its work.
    // B's earlier move is the single entry, since being destroyed does not add A to the list.
    w->destroy(w.node("/A"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first.take().front()->isDestroyed()) << "listed until freed";
    b = w.node("/C");
    b->setLocalPosition(Vec3(4, 0, 0));
    w->destroy(b);
    // Running a frame frees the destroyed node. The list holds plain pointers, so an entry that
    // stayed behind would dangle.
    w.frames(1);
    EXPECT_TRUE(first.empty()) << "a freed node leaves the list";
    MovedNodes third(w.engine());  // the released bit is reused
}

}  // namespace
}  // namespace playset
