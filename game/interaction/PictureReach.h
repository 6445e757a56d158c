#pragma once
#include "engine/core/Math.h"

namespace playset {

class Node;

// How far an object's pictures reach from its pivot, in world units: `min` is the left and
// bottom edge (usually negative), `max` the right and top edge. Used to keep a carried object
// wholly inside the background and to stand a falling one on its bottom edge.
struct PictureReach {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    bool any = false;  // false: the object draws nothing, the reach is the pivot alone

    // Every active, enabled picture on the node and below it. `upright` measures the object as
    // it stands when its own rotation is undone (a held toy tilts, but lands upright).
    static PictureReach of(const Node* root, bool upright = false);
};

}  // namespace playset
