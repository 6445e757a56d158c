/*
 * Turns a chain of nodes about z until its tip reaches the target's x and y. Each frame update()
 * runs solve(), which takes the tip from tip() and its ancestors from joints() and writes
 * rotations straight to those nodes. The solver keeps no pose of its own between frames, so a
 * solve starts from whatever pose the nodes have at that moment.
 */
#include "engine/anim/CCDSolver2D.h"

#include <cmath>

#include "engine/Engine.h"

namespace playset {

Node* CCDSolver2D::tip() const {
    Node* e = effector.get();
    return e ? e : node();
}

std::vector<Node*> CCDSolver2D::joints() const {
    std::vector<Node*> chain;
    Node* n = tip();
    // Stops at a node without a parent, so the chain can be shorter than chainLength, or empty.
    for (int i = 0; i < chainLength && n && n->parent(); ++i) {
        n = n->parent();
        chain.insert(chain.begin(), n);
    }
    return chain;
}

void CCDSolver2D::solve() {
    Node* goalNode = target.get();
    Node* end = tip();
    if (!goalNode || !end || weight <= 0.0f) return;
    const std::vector<Node*> chain = joints();
    if (chain.empty()) return;
    std::vector<Quat> before;
    before.reserve(chain.size());
    for (Node* j : chain) before.push_back(j->localRotation());

    const Vec2 goal(goalNode->position());
    const float step = glm::clamp(velocity, 0.0f, 1.0f);
    for (int it = 0; it < iterations; ++it) {
        if (glm::length(Vec2(end->position()) - goal) <= tolerance) break;
        // From the joint nearest the tip back to the root.
        for (auto j = chain.rbegin(); j != chain.rend(); ++j) {
            Node* joint = *j;
            const Vec2 pivot(joint->position());
            const Vec2 toTip = Vec2(end->position()) - pivot;
            const Vec2 toGoal = goal - pivot;
            // With the tip or the goal on the pivot there is no direction to turn from or to.
            if (glm::dot(toTip, toTip) < 1e-12f || glm::dot(toGoal, toGoal) < 1e-12f) continue;
            // Signed angle from cross and dot product: toTip (1, 0) and toGoal (0, 1) give
            // atan2(1, 0), a quarter turn counterclockwise.
            const float angle = std::atan2(toTip.x * toGoal.y - toTip.y * toGoal.x, glm::dot(toTip, toGoal)) * step;
            // A world turn about z, applied in front of the joint's world rotation.
            const Quat turn = glm::angleAxis(angle, Vec3(0.0f, 0.0f, 1.0f));
            joint->setRotation(turn * joint->rotation());
        }
    }
    // Blends from the pose saved before the first pass.
    if (weight < 1.0f)
        for (std::size_t i = 0; i < chain.size(); ++i)
            chain[i]->setLocalRotation(glm::slerp(before[i], chain[i]->localRotation(), weight));
}

void CCDSolver2D::update() { solve(); }

void CCDSolver2D::describe(Fields<CCDSolver2D>& f) {
    f.field("target", &CCDSolver2D::target);
    f.field("effector", &CCDSolver2D::effector);
    f.field("chainLength", &CCDSolver2D::chainLength);
    f.field("iterations", &CCDSolver2D::iterations);
    f.field("tolerance", &CCDSolver2D::tolerance);
    f.field("velocity", &CCDSolver2D::velocity);
    f.field("weight", &CCDSolver2D::weight);
}

PLAYSET_COMPONENT(CCDSolver2D)

}  // namespace playset
