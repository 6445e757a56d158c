/*
 * Builds rotations, wrapped angles and node matrices from plain values; eulerFromQuat inverts the
 * y * x * z product made in quatFromEuler, so both must keep that order.
 */
#include "engine/core/Math.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace playset {

Quat quatFromEuler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

float normalizeAngle(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;  // fmod of a tiny negative number rounds up to 360
    return a;
}

float deltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    // fmod keeps the sign of b - a and leaves less than a full turn, so one correction is enough:
    // from 350 to 10, -340 becomes 20. Exactly -180 becomes 180.
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

Vec3 eulerFromQuat(const Quat& q) {
    const Mat4 m = glm::mat4_cast(glm::normalize(q));
    float y = 0, x = 0, z = 0;
    glm::extractEulerAngleYXZ(m, y, x, z);
    Vec3 deg = glm::degrees(Vec3(x, y, z));
    // Snap values that are zero up to rounding, so an unrotated node reads (0, 0, 0) not 359.99998.
    for (int i = 0; i < 3; ++i) {
        float a = normalizeAngle(deg[i]);
        if (a > 359.9995f || a < 0.0005f) a = 0.0f;
        deg[i] = a;
    }
    return deg;
}

Mat4 composeTRS(const Vec3& p, const Quat& r, const Vec3& s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the columns of the rotation applies scale first, then rotation, then translation.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

}  // namespace playset
