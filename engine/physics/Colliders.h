#pragma once
#include <limits>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"

namespace playset {

class Rigidbody2D;

// A 2D collision shape on a node. The shape follows the node's world transform (position, z
// rotation, x/y scale); queries see a node where it is now, also right after code moved it.
class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset{0.0f};

    // World-space box around the shape.
    virtual Bounds bounds() const = 0;
    // Does the shape (not only its box) contain the world point?
    virtual bool overlapPoint(const Vec2& world) const = 0;
    Rigidbody2D* attachedRigidbody() const;

    template <class T>
    static void describe(Fields<T>& f) {
        f.field("isTrigger", &Collider2D::isTrigger);
        f.field("offset", &Collider2D::offset);
    }

    // Engine-internal: the physics world's handle of this shape.
    void* physicsHandle = nullptr;
};

class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1.0f};
    // A box added at run time to a node with a sprite renderer takes the sprite's drawn size.
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    Bounds bounds() const override;
    bool overlapPoint(const Vec2& world) const override;
    static void describe(Fields<BoxCollider2D>& f);

private:
    friend class Physics;
    bool sizeFromContent_ = false;  // set by the loader: the scene gave the size
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    Bounds bounds() const override;
    bool overlapPoint(const Vec2& world) const override;
    static void describe(Fields<CircleCollider2D>& f);
};

enum class BodyType { Dynamic, Kinematic, Static };
template <>
struct EnumNames<BodyType> {
    static constexpr std::pair<BodyType, const char*> values[] = {
        {BodyType::Dynamic, "Dynamic"}, {BodyType::Kinematic, "Kinematic"}, {BodyType::Static, "Static"}};
};

// A simulated body: the node's colliders move with it under gravity and forces.
class Rigidbody2D : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float gravityScale = 1.0f;
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool freezeRotation = false;
    Vec2 velocity{0.0f};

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
    Vec2 point{0.0f};
    Vec2 relativeVelocity{0.0f};
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point{0.0f};
    Vec2 normal{0.0f};
    float distance = 0.0f;
};

}  // namespace playset
