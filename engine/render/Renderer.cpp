/*
 * Works out where sprites lie in the world and how a camera maps pixels to world positions, and
 * keeps renderers in their engine's draw list while they are enabled. A renderer joins the list in
 * onEnable and leaves through list_, on disabling or destruction. Sprite bounds start from
 * localRect, and both camera conversions share viewport and effectiveAspect, so they agree about
 * letterboxing.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/render/RenderList.h"

namespace playset {

// Needs at least one point, since p[0] is read before n is looked at.
Bounds Bounds::fromPoints(const Vec3* p, int n) {
    Vec3 lo = p[0], hi = p[0];
    for (int i = 1; i < n; ++i) {
        lo = glm::min(lo, p[i]);
        hi = glm::max(hi, p[i]);
    }
    return Bounds{(lo + hi) * 0.5f, hi - lo};
}

Renderer::~Renderer() {
    if (list_) list_->remove(this);
}

void Renderer::onEnable() { RenderList::of(engine()).add(this); }

void Renderer::onDisable() {
    if (list_) list_->remove(this);
}

// The pivot is a fraction of the size and lands on the local origin: a 2 x 1 picture with pivot
// (0.5, 0) gives (-1, 0, 1, 1). Without a sprite the rectangle has no area.
Vec4 SpriteRenderer::localRect() const {
    if (!sprite) return Vec4(0.0f);
    const Vec2 full = sprite->sizeInUnits();
    const Vec2 s = drawMode == DrawMode::Sliced ? size : full;
    const Vec2 lo = -sprite->pivot * s;
    return Vec4(lo.x, lo.y, lo.x + s.x, lo.y + s.y);
}

Mat4 SpriteRenderer::drawnMatrix() const {
    Mat4 m = node()->localToWorld();
    // The flip is multiplied on the right, so it mirrors in local space before the node's rotation
    // and position apply.
    if (flipX || flipY) m = m * glm::scale(Mat4(1.0f), Vec3(flipX ? -1.0f : 1.0f, flipY ? -1.0f : 1.0f, 1.0f));
    return m;
}

Bounds SpriteRenderer::bounds() const {
    const Vec4 r = localRect();
    const Mat4 m = node()->localToWorld();
    // All four corners are needed because a rotated node can make any of them the extreme one.
    Vec3 corners[4] = {Vec3(m * Vec4(r.x, r.y, 0, 1)), Vec3(m * Vec4(r.z, r.y, 0, 1)),
                       Vec3(m * Vec4(r.z, r.w, 0, 1)), Vec3(m * Vec4(r.x, r.w, 0, 1))};
    return Bounds::fromPoints(corners, 4);
}

void SpriteRenderer::describe(Fields<SpriteRenderer>& f) {
    f.base<Renderer>();
    f.field("sprite", &SpriteRenderer::sprite);
    f.field("color", &SpriteRenderer::color);
    f.field("drawMode", &SpriteRenderer::drawMode);
    f.field("size", &SpriteRenderer::size);
    f.field("flipX", &SpriteRenderer::flipX);
    f.field("flipY", &SpriteRenderer::flipY);
}

float Camera::effectiveAspect() const {
    const auto& s = engine().screen();
    return aspect > 0.0f ? aspect : static_cast<float>(s.width) / static_cast<float>(s.height);
}

Vec4 Camera::viewport() const {
    const auto& s = engine().screen();
    const float sw = static_cast<float>(s.width), sh = static_cast<float>(s.height);
    if (aspect <= 0.0f) return Vec4(0, 0, sw, sh);
    const float screenAspect = sw / sh;
    // A 1920 x 1080 screen with aspect 4/3 is too wide: the view is 1440 wide with 240 pixels left
    // over at each side. With aspect 2 it is 960 high, with 60 above and below.
    if (screenAspect > aspect) {
        const float w = sh * aspect;
        return Vec4((sw - w) * 0.5f, 0, w, sh);
    }
    const float h = sw / aspect;
    return Vec4(0, (sh - h) * 0.5f, sw, h);
}

Vec3 Camera::screenToWorld(const Vec3& screen) const {
    const Vec4 vp = viewport();
    const float halfH = orthographicSize, halfW = orthographicSize * effectiveAspect();
    const Vec3 c = node()->position();
    // Pixels become -1..1 across the viewport; those in the letterbox bars fall outside that range
    // and are not clamped.
    const float nx = (screen.x - vp.x) / vp.z * 2.0f - 1.0f;
    const float ny = (screen.y - vp.y) / vp.w * 2.0f - 1.0f;
    return Vec3(c.x + nx * halfW, c.y + ny * halfH, c.z + screen.z);
}

// The inverse of screenToWorld, so the two must change together. The returned z is the distance
// from the camera's z.
Vec3 Camera::worldToScreen(const Vec3& world) const {
    const Vec4 vp = viewport();
    const float halfH = orthographicSize, halfW = orthographicSize * effectiveAspect();
    const Vec3 c = node()->position();
    const float nx = (world.x - c.x) / halfW, ny = (world.y - c.y) / halfH;
    return Vec3(vp.x + (nx + 1.0f) * 0.5f * vp.z, vp.y + (ny + 1.0f) * 0.5f * vp.w, world.z - c.z);
}

void Camera::describe(Fields<Camera>& f) {
    f.field("orthographicSize", &Camera::orthographicSize);
    f.field("aspect", &Camera::aspect);
    f.field("backgroundColor", &Camera::backgroundColor);
}

PLAYSET_COMPONENT(SpriteRenderer)
PLAYSET_COMPONENT(Camera)

}  // namespace playset
