/*
 * Gathers the bounding box of a node's sprites and skinned meshes, measured from the node's pivot.
 * Each enabled sprite adds its four corners and each enabled mesh two corners of its bounds; all
 * pass through fromPivot and then add, which grows the box. A null root, or one without pictures,
 * gives a zero box with any left false.
 */
#include "game/interaction/PictureReach.h"

#include <algorithm>

#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "engine/scene/Node.h"

namespace playset {

PictureReach PictureReach::of(const Node* root, bool upright) {
    PictureReach r;
    if (!root) return r;
    const Vec3 pivot = root->position();
    const Mat4 toRoot = root->worldToLocal();
    const Vec3 scale = root->lossyScale();
    auto add = [&](Vec2 p) {
        if (!r.any) {
            r.min = r.max = p;
            r.any = true;
            return;
        }
        r.min = glm::min(r.min, p);
        r.max = glm::max(r.max, p);
    };
    // A world point as seen from the pivot, with the object's own turn undone when upright.
    auto fromPivot = [&](const Vec3& world) {
        if (!upright) return Vec2(world - pivot);
        // The inverse matrix removes the root's scale together with its turn, so the scale is
        // multiplied back in: local x 2 under a root scale of 1.5 reaches 3 world units.
        const Vec3 local = Vec3(toRoot * Vec4(world, 1.0f));
        return Vec2(local.x * scale.x, local.y * scale.y);
    };
    for (const auto* sr : root->getComponentsInChildren<SpriteRenderer>(false)) {
        if (!sr->enabled() || !sr->sprite) continue;
        const Vec4 rect = sr->localRect();
        const Mat4 m = sr->node()->localToWorld();
        for (const Vec2 c : {Vec2(rect.x, rect.y), Vec2(rect.z, rect.y), Vec2(rect.z, rect.w), Vec2(rect.x, rect.w)})
            add(fromPivot(Vec3(m * Vec4(c, 0.0f, 1.0f))));
    }
    for (const auto* sm : root->getComponentsInChildren<SkinnedSpriteMesh>(false)) {
        if (!sm->enabled()) continue;
        const Bounds b = sm->bounds();
        add(fromPivot(b.min()));
        add(fromPivot(b.max()));
    }
    return r;
}

}  // namespace playset
