/*
 * Turns collider fields and node transforms into world-space shapes, and hands colliders and
 * bodies to the physics world. Bounds and point tests of boxes and circles rebuild the shape from
 * the node's current matrix on each call, so no cached shape can go stale here. Enabling registers
 * a component, while disabling and destroying both unregister it. For boxes, the load and copy
 * hooks record whether size and offset were given, and awake() relies on that to decide whether to
 * fit the sprite.
 */
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace playset {

namespace {

Vec2 worldXY(const Mat4& m, Vec2 local) {
    const Vec4 w = m * Vec4(local.x, local.y, 0.0f, 1.0f);
    return Vec2(w.x, w.y);
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

Bounds boundsOf(const WorldShape& s, float z) {
    Bounds b;
    if (s.isCircle) {
        b.center = Vec3(s.center, z);
        b.size = Vec3(2.0f * s.radius, 2.0f * s.radius, 0.0f);
        return b;
    }
    // A turned box gets a larger upright one: a 1 x 1 box at 45 degrees has bounds about 1.41 wide
    // and high.
    Vec2 lo = s.corners[0], hi = s.corners[0];
    for (const Vec2& c : s.corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    b.center = Vec3((lo + hi) * 0.5f, z);
    b.size = Vec3(hi - lo, 0.0f);
    return b;
}

bool contains(const WorldShape& s, Vec2 p) {
    if (s.isCircle) {
        const Vec2 d = p - s.center;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    // Inside (or on) a convex quad: on the same side of every edge, whichever way it winds.
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const float side = cross(s.corners[(i + 1) % 4] - s.corners[i], p - s.corners[i]);
        anyPositive |= side > 0.0f;
        anyNegative |= side < 0.0f;
    }
    // A point on an edge's line gives a side of zero and sets neither flag, which is how edge
    // points count as inside.
    return !(anyPositive && anyNegative);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Box

void BoxCollider2D::awake() {
    // Code may have set the fields already (on a node that was inactive until now).
    const bool given = sizeFromContent_ || size.get() != Vec2(1.0f);
    // Set before the early returns, so the size counts as settled even when there is no sprite to
    // measure, and copies inherit that.
    sizeFromContent_ = true;
    if (given) return;
    const auto* sprite = node()->getComponent<SpriteRenderer>();
    if (!sprite || !sprite->sprite) return;
    const Vec4 r = sprite->localRect();
    // The rectangle holds the low corner in x, y and the high corner in z, w: (-1, 0, 3, 2) gives
    // size (4, 2) and offset (1, 1).
    size = Vec2(r.z - r.x, r.w - r.y);
    if (!offsetFromContent_ && offset.get() == Vec2(0.0f)) offset = Vec2((r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f);
}

void BoxCollider2D::onEnable() { engine().physics().addCollider(this); }
void BoxCollider2D::onDisable() { engine().physics().removeCollider(this); }
// Harmless after onDisable: removeCollider returns at once when the handle is already null.
void BoxCollider2D::onDestroy() { engine().physics().removeCollider(this); }

void Collider2D::shapeFieldChanged() {
    // Without a handle there is nothing to notify, since registration reads the fields as they
    // stand.
    if (physicsHandle) engine().physics().shapeFieldsAssigned(this);
}

WorldShape Collider2D::worldShape() const { return worldShapeFrom(node()->localToWorld()); }

// The matrix is ignored here. A subclass that keeps this default needs a bounds() that does not
// call worldShape(), or the two would call each other without end.
WorldShape Collider2D::worldShapeFrom(const Mat4&) const {
    const Bounds b = bounds();
    const Vec2 lo(b.min()), hi(b.max());
    WorldShape s;
    s.corners[0] = lo;
    s.corners[1] = Vec2(hi.x, lo.y);
    s.corners[2] = hi;
    s.corners[3] = Vec2(lo.x, hi.y);
    return s;
}

WorldShape BoxCollider2D::worldShapeFrom(const Mat4& m) const {
    const Vec2 h = size.get() * 0.5f;
    const Vec2 o = offset;
    WorldShape s;
    // The corners must go around the box, because contains() and the physics polygon treat
    // neighbours as edges. Transforming each one keeps any skew from scaled, rotated parents.
    s.corners[0] = worldXY(m, o + Vec2(-h.x, -h.y));
    s.corners[1] = worldXY(m, o + Vec2(h.x, -h.y));
    s.corners[2] = worldXY(m, o + Vec2(h.x, h.y));
    s.corners[3] = worldXY(m, o + Vec2(-h.x, h.y));
    return s;
}

Bounds BoxCollider2D::bounds() const { return boundsOf(worldShape(), node()->position().z); }
bool BoxCollider2D::overlapPoint(const Vec2& world) const { return contains(worldShape(), world); }

void BoxCollider2D::describe(Fields<BoxCollider2D>& f) {
    // The base fields must be registered before the loop below, which also wraps the hooks of
    // "offset".
    f.base<Collider2D>();
    f.field("size", &BoxCollider2D::size);
    // A size or offset from the scene (or from the original of a copy) is kept as it is.
    for (auto& info : f.infos()) {
        if (info.name != "size" && info.name != "offset") continue;
        const bool isSize = info.name == "size";
        // Held by value, so the wrapper calls the earlier hook and not itself once info.load is
        // replaced.
        auto load = info.load;
        info.load = [load, isSize](Component& c, const json& j, LoadContext& ctx) {
            load(c, j, ctx);
            auto& box = static_cast<BoxCollider2D&>(c);
            (isSize ? box.sizeFromContent_ : box.offsetFromContent_) = true;
        };
        auto copy = info.copy;
        info.copy = [copy, isSize](Component& dst, const Component& src, CopyContext& ctx) {
            copy(dst, src, ctx);
            auto& d = static_cast<BoxCollider2D&>(dst);
            const auto& s = static_cast<const BoxCollider2D&>(src);
            // The flag is copied, not set to true: a copy of an unsettled box still at its default
            // size can fit its own sprite when it wakes.
            if (isSize) d.sizeFromContent_ = s.sizeFromContent_;
            else d.offsetFromContent_ = s.offsetFromContent_;
        };
    }
}

// ---------------------------------------------------------------------------------------------
// Circle

void CircleCollider2D::onEnable() { engine().physics().addCollider(this); }
void CircleCollider2D::onDisable() { engine().physics().removeCollider(this); }
void CircleCollider2D::onDestroy() { engine().physics().removeCollider(this); }

WorldShape CircleCollider2D::worldShapeFrom(const Mat4& m) const {
    // The world scale along the node's own x and y axes.
    const float sx = glm::length(Vec2(m[0])), sy = glm::length(Vec2(m[1]));
    WorldShape s;
    s.isCircle = true;
    s.center = worldXY(m, offset);
    // A circle stays a circle under uneven scale: radius 0.5 with scales 2 and 3 becomes 1.5.
    // Column lengths are never negative, so mirroring does not matter.
    s.radius = radius * std::max(sx, sy);
    return s;
}

Bounds CircleCollider2D::bounds() const { return boundsOf(worldShape(), node()->position().z); }
bool CircleCollider2D::overlapPoint(const Vec2& world) const { return contains(worldShape(), world); }

void CircleCollider2D::describe(Fields<CircleCollider2D>& f) {
    f.base<Collider2D>();
    f.field("radius", &CircleCollider2D::radius);
}

// ---------------------------------------------------------------------------------------------
// Body

void Rigidbody2D::AddForce(const Vec2& force) {
    // A body that is not registered drops the force; it is not kept for a later enable.
    if (node()) engine().physics().applyForce(this, force);
}
// Bodies and colliders may be enabled in either order: addBody takes over shapes already
// registered below its node, and addCollider looks upward for a body.
void Rigidbody2D::onEnable() { engine().physics().addBody(this); }
void Rigidbody2D::onDisable() { engine().physics().removeBody(this); }
void Rigidbody2D::onDestroy() { engine().physics().removeBody(this); }

// These are plain fields with no change notice, because the physics world compares them with its
// own copies before each step.
void Rigidbody2D::describe(Fields<Rigidbody2D>& f) {
    f.field("bodyType", &Rigidbody2D::bodyType);
    f.field("gravityScale", &Rigidbody2D::gravityScale);
    f.field("mass", &Rigidbody2D::mass);
    f.field("drag", &Rigidbody2D::drag);
    f.field("angularDrag", &Rigidbody2D::angularDrag);
    f.field("freezeRotation", &Rigidbody2D::freezeRotation);
}

PLAYSET_COMPONENT(BoxCollider2D)
PLAYSET_COMPONENT(CircleCollider2D)
PLAYSET_COMPONENT(Rigidbody2D)

}  // namespace playset
