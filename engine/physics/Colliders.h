#pragma once
#include <limits>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace playset {

class Rigidbody2D;
class Collider2D;

// A collider field whose assignment the physics world hears of, so that it never has to look at
// every collider for changes. It reads as the value (`box->isTrigger`, `Vec2(box->size)`,
// `box->size->x`, `box->size.get()`); only assignment changes it.
template <class T>
class ShapeField {
public:
    ShapeField(Collider2D* owner, const T& value) : owner_(owner), value_(value) {}
    ShapeField(const ShapeField&) = delete;
    ShapeField& operator=(const ShapeField& other) { return *this = other.value_; }
    ShapeField& operator=(const T& value) {
        if (!(value_ == value)) {
            value_ = value;
            changed();
        }
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    friend bool operator==(const ShapeField& a, const T& b) { return a.value_ == b; }

private:
    void changed();
    Collider2D* owner_;
    T value_;
};

template <class V>
struct FieldCodec<ShapeField<V>> {
    static void load(const json& j, ShapeField<V>& f, LoadContext& ctx) {
        V v = f.get();
        FieldCodec<V>::load(j, v, ctx);
        f = v;
    }
    static json dump(const ShapeField<V>& f, const DumpContext& ctx) { return FieldCodec<V>::dump(f.get(), ctx); }
    static void copy(ShapeField<V>& d, const ShapeField<V>& s, CopyContext&) { d = s.get(); }
};

// A collider's shape in world space, straight from its node's current transform.
struct WorldShape {
    bool isCircle = false;
    Vec2 corners[4]{};   // box: the four corners in order around the box
    Vec2 center{0.0f};   // circle
    float radius = 0.0f;
};

// A 2D collision shape on a node. The shape follows the node's world transform (position, z
// rotation, x/y scale); queries see a node where it is now, also right after code moved it.
// It is in the physics world while it is enabled and its node is active.
class Collider2D : public Component {
public:
    ShapeField<bool> isTrigger{this, false};
    ShapeField<Vec2> offset{this, Vec2(0.0f)};

    // World-space box around the shape.
    virtual Bounds bounds() const = 0;
    // Does the shape (not only its box) contain the world point? Points on the edge count.
    virtual bool overlapPoint(const Vec2& world) const = 0;
    WorldShape worldShape() const;
    // The same, for a given node-to-world matrix (the node's own, or one already at hand).
    // By default the world box of bounds().
    virtual WorldShape worldShapeFrom(const Mat4& nodeToWorld) const;
    // The fields the shape is made of (offset, then size or radius), to notice assignments.
    virtual Vec4 shapeFields() const { return Vec4(offset.get(), 0.0f, 0.0f); }
    // The enabled body the shape moves with: one on its node or the nearest one above it.
    Rigidbody2D* attachedRigidbody() const;

    template <class T>
    static void describe(Fields<T>& f) {
        f.field("isTrigger", &Collider2D::isTrigger);
        f.field("offset", &Collider2D::offset);
    }

    // Engine-internal: the physics world's handle of this shape.
    void* physicsHandle = nullptr;
    // Engine-internal: a shape field was assigned.
    void shapeFieldChanged();
};

template <class T>
void ShapeField<T>::changed() {
    owner_->shapeFieldChanged();
}

class BoxCollider2D : public Collider2D {
public:
    ShapeField<Vec2> size{this, Vec2(1.0f)};
    // A box whose size nobody gave (added at run time, or authored without "size") takes the
    // drawn size and centre of its node's sprite when it wakes; copies keep the size they have,
    // and so does a box whose size or offset code set before it woke.
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    Bounds bounds() const override;
    bool overlapPoint(const Vec2& world) const override;
    WorldShape worldShapeFrom(const Mat4& nodeToWorld) const override;
    Vec4 shapeFields() const override { return Vec4(offset.get(), size.get()); }
    static void describe(Fields<BoxCollider2D>& f);

private:
    friend class Physics;
    bool sizeFromContent_ = false;    // the size is settled: given by the scene, copied, or taken once
    bool offsetFromContent_ = false;  // the scene gave the offset
};

class CircleCollider2D : public Collider2D {
public:
    ShapeField<float> radius{this, 0.5f};
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    Bounds bounds() const override;
    bool overlapPoint(const Vec2& world) const override;
    // The radius in world units grows with the larger of the node's |x| and |y| world scale.
    WorldShape worldShapeFrom(const Mat4& nodeToWorld) const override;
    Vec4 shapeFields() const override { return Vec4(offset.get(), radius.get(), 0.0f); }
    static void describe(Fields<CircleCollider2D>& f);
};

enum class BodyType { Dynamic, Kinematic, Static };
template <>
struct EnumNames<BodyType> {
    static constexpr std::pair<BodyType, const char*> values[] = {
        {BodyType::Dynamic, "Dynamic"}, {BodyType::Kinematic, "Kinematic"}, {BodyType::Static, "Static"}};
};

// A simulated body: the node's colliders (and those of its descendants without a body of their
// own) move with it under gravity and forces. After each physics step the node takes the body's
// position and z rotation, and `velocity` the body's velocity; moving the node or assigning
// `velocity` from code is passed to the body before the next step. `mass` is the body's whole
// mass, whatever the size of its shapes. A Kinematic body meets only Dynamic bodies.
class Rigidbody2D : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1.0f;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    Vec2 velocity{0.0f};

    // A force (world units) applied over the next physics step.
    void AddForce(const Vec2& force);
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(Fields<Rigidbody2D>& f);

    void* physicsHandle = nullptr;
};

// What a collision callback receives.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other node's collider
    Collider2D* otherCollider = nullptr;  // this node's collider
    Rigidbody2D* rigidbody = nullptr;     // the other's body, if any
    Vec2 point{0.0f};                     // where they touch (world)
    Vec2 relativeVelocity{0.0f};          // this one's velocity minus the other's, as they met
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{0.0f};   // where the ray enters the shape; the origin for a shape the ray starts in
    Vec2 normal{0.0f};  // the surface normal there; the reversed direction for a start inside
    float distance = 0.0f;
};

}  // namespace playset
