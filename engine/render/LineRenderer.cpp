/*
 * Computes what a polyline looks like at any point along it, and loads and dumps the gradients and
 * materials that it is coloured with. The points stay as they were given; worldPositions converts
 * them on request, and bounds builds its box on that result. Colour passes through two stages: the
 * gradient is sampled by a key search shared by its colour and alpha halves, then multiplied by
 * the line's own colour. Nothing is cached, so a changed field shows in the next call.
 */
#include "engine/render/LineRenderer.h"

#include <algorithm>

#include "engine/Engine.h"

namespace playset {

void GradientColorKey::describe(Fields<GradientColorKey, GradientColorKey>& f) {
    f.field("color", &GradientColorKey::color);
    f.field("time", &GradientColorKey::time);
}

void GradientAlphaKey::describe(Fields<GradientAlphaKey, GradientAlphaKey>& f) {
    f.field("alpha", &GradientAlphaKey::alpha);
    f.field("time", &GradientAlphaKey::time);
}

void Gradient::describe(Fields<Gradient, Gradient>& f) {
    f.field("colorKeys", &Gradient::colorKeys);
    f.field("alphaKeys", &Gradient::alphaKeys);
}

namespace {

template <class Key, class V, class Get>
V evaluateKeys(const std::vector<Key>& keys, float t, V fallback, Get get) {
    if (keys.empty()) return fallback;
    // Keys may be authored in any order; look at them by time.
    const Key* before = nullptr;
    const Key* after = nullptr;
    for (auto& k : keys) {
        // Among keys of equal time the last in the list wins here and the first wins below. Two
        // keys at 0.5 therefore make a hard step: values below 0.5 blend towards the first, and
        // 0.5 itself returns the second.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time >= t && (!after || k.time < after->time)) after = &k;
    }
    // The list is not empty, so when no key lies at or before t there is one after it.
    if (!before) return get(*after);
    if (!after) return get(*before);
    // True when t falls exactly on a key; it also keeps the division below from dividing by zero.
    if (after->time <= before->time) return get(*before);
    const float u = (t - before->time) / (after->time - before->time);
    return glm::mix(get(*before), get(*after), u);
}

}  // namespace

Color Gradient::evaluate(float t) const {
    // The two lists are searched separately, so colour and alpha may have different key counts and
    // times.
    const Vec3 rgb = evaluateKeys(colorKeys, t, Vec3(1.0f), [](const GradientColorKey& k) { return k.color; });
    const float a = evaluateKeys(alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return Color(rgb, a);
}

Gradient Gradient::between(const Color& a, const Color& b) {
    Gradient g;
    g.colorKeys = {{Vec3(a), 0.0f}, {Vec3(b), 1.0f}};
    g.alphaKeys = {{a.a, 0.0f}, {b.a, 1.0f}};
    return g;
}

void Material::describe(Fields<Material, Material>& f) {
    f.field("color", &Material::color);
    f.field("texture", &Material::texture);
}

void FieldCodec<MaterialRef>::load(const json& j, MaterialRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    // A new object for each load: other holders of the previous pointer keep their material
    // unchanged.
    auto m = std::make_shared<Material>();
    FieldCodec<Material>::load(j, *m, ctx);
    v = std::move(m);
}

json FieldCodec<MaterialRef>::dump(const MaterialRef& v, const DumpContext& ctx) {
    return v ? FieldCodec<Material>::dump(*v, ctx) : json(nullptr);
}

// ---------------------------------------------------------------------------------------------

void LineRenderer::setPositionCount(int n) {
    // Shrinking drops points from the end. Growing from A, B to a count of 4 gives A, B, B, B, so
    // the added segments have no length until the points are set.
    if (n < 0) n = 0;
    const Vec3 fill = positions.empty() ? Vec3(0.0f) : positions.back();
    positions.resize(static_cast<std::size_t>(n), fill);
}

void LineRenderer::setPosition(int index, const Vec3& p) {
    if (index < 0 || index >= positionCount()) return;
    positions[static_cast<std::size_t>(index)] = p;
}

Vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3(0.0f);
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::setMaterial(const Material& m) {
    // Only colour and texture are taken over; the gradient and the widths stay as they are.
    color = m.color;
    texture = m.texture;
}

std::vector<Vec3> LineRenderer::worldPositions() const {
    std::vector<Vec3> out;
    worldPositions(out);
    return out;
}

void LineRenderer::worldPositions(std::vector<Vec3>& out) const {
    if (useWorldSpace) {
        // World points need no node transform; the buffer's old contents are replaced in both
        // branches.
        out.assign(positions.begin(), positions.end());
        return;
    }
    out.clear();
    out.reserve(positions.size());
    const Mat4 m = node()->localToWorld();
    for (auto& p : positions) out.emplace_back(m * Vec4(p, 1.0f));
}

float LineRenderer::widthAt(float t) const { return glm::mix(startWidth, endWidth, glm::clamp(t, 0.0f, 1.0f)); }

Color LineRenderer::colorAt(float t) const { return colorGradient.evaluate(glm::clamp(t, 0.0f, 1.0f)) * color; }

Bounds LineRenderer::bounds() const {
    const auto pts = worldPositions();
    if (pts.empty()) return Bounds{node()->position(), Vec3(0.0f)};
    // A loop's closing segment runs between two of these points, so it cannot leave the box.
    Bounds b = Bounds::fromPoints(pts.data(), static_cast<int>(pts.size()));
    // size is the full extent, so adding the larger width extends the box by half of it on each
    // side in x and y.
    const float w = std::max(startWidth, endWidth);
    b.size += Vec3(w, w, 0.0f);
    return b;
}

void LineRenderer::describe(Fields<LineRenderer>& f) {
    f.base<Renderer>();
    f.field("positions", &LineRenderer::positions);
    f.field("useWorldSpace", &LineRenderer::useWorldSpace);
    f.field("loop", &LineRenderer::loop);
    f.field("startWidth", &LineRenderer::startWidth);
    f.field("endWidth", &LineRenderer::endWidth);
    f.field("colorGradient", &LineRenderer::colorGradient);
    f.field("color", &LineRenderer::color);
    f.field("texture", &LineRenderer::texture);
}

PLAYSET_COMPONENT(LineRenderer)

}  // namespace playset
