#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Bends a bone chain toward a target each frame with cyclic coordinate descent in the screen
// plane: from the joint nearest the tip to the root, each joint turns about z so that the tip
// points at the target, for up to `iterations` passes or until the tip is within `tolerance`.
// An unreachable target leaves the chain stretched toward it.
//
// The chain: `effector` (the tip node) and its `chainLength` nearest ancestors, which are the
// joints that turn. Without an effector the solver's own node is the tip.
class CCDSolver2D : public Behaviour {
public:
    Ref<Node> target;
    Ref<Node> effector;
    int chainLength = 2;
    int iterations = 10;
    float tolerance = 0.01f;
    float velocity = 1.0f;  // fraction of each joint's correction applied per pass (0..1]
    float weight = 1.0f;    // 0: leave the chain alone, 1: solve fully

    // Solves once now (update() does this every frame).
    void solve();
    // The joints, root first.
    std::vector<Node*> joints() const;
    Node* tip() const;

    void update() override;
    static void describe(Fields<CCDSolver2D>& f);
};

}  // namespace playset
