#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace playset {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
// RGBA, each channel in [0, 1].
using Color = glm::vec4;

// Euler angles in degrees, applied z first, then x, then y (the convention 2D authoring tools use:
// a plain z angle turns a sprite in the screen plane, y swings it like a door).
Quat quatFromEuler(const Vec3& degrees);
// The inverse, each angle normalised into [0, 360).
Vec3 eulerFromQuat(const Quat& q);
// An angle in degrees normalised into [0, 360).
float normalizeAngle(float degrees);
// Shortest signed difference b - a in degrees, in (-180, 180].
float deltaAngle(float a, float b);

Mat4 composeTRS(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace playset
