#include "engine/physics/Physics.h"

// Placeholder until the Box2D world lands: queries find nothing.
namespace playset {

struct Physics::World {};
Physics::Physics(Engine& engine) : engine_(engine) {}
Physics::~Physics() = default;
void Physics::update(float) {}
void Physics::updatePointer(const Input&) {}
std::vector<Collider2D*> Physics::overlapCircleAll(const Vec2&, float, int) { return {}; }
Collider2D* Physics::overlapCircle(const Vec2&, float, int) { return nullptr; }
Collider2D* Physics::overlapPoint(const Vec2&, int) { return nullptr; }
std::vector<RaycastHit2D> Physics::raycastAll(const Vec2&, const Vec2&, float, int) { return {}; }
void Physics::syncTransforms() {}
void Physics::addCollider(Collider2D*) {}
void Physics::removeCollider(Collider2D*) {}
void Physics::addBody(Rigidbody2D*) {}
void Physics::removeBody(Rigidbody2D*) {}
void Physics::applyForce(Rigidbody2D*, const Vec2&) {}

}  // namespace playset
