#pragma once
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace playset {

// A colour that varies along 0..1: colour keys and alpha keys, each interpolated linearly and
// held flat before the first and after the last key. No keys: opaque white.
struct GradientColorKey {
    Vec3 color{1.0f};
    float time = 0.0f;
    static void describe(Fields<GradientColorKey, GradientColorKey>& f);
};
struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
    static void describe(Fields<GradientAlphaKey, GradientAlphaKey>& f);
};
struct Gradient {
    std::vector<GradientColorKey> colorKeys;
    std::vector<GradientAlphaKey> alphaKeys;
    Color evaluate(float t) const;
    // Two keys each: `a` at 0, `b` at 1.
    static Gradient between(const Color& a, const Color& b);
    static void describe(Fields<Gradient, Gradient>& f);
};

// What a renderer draws with: a colour and an optional texture. Content writes it inline:
// {"color": [1, 0, 0, 1], "texture": "common/thread.svg"}.
struct Material {
    Color color{1.0f};
    SpriteRef texture;
    static void describe(Fields<Material, Material>& f);
};
using MaterialRef = std::shared_ptr<const Material>;

template <>
struct FieldCodec<MaterialRef> {
    static void load(const json& j, MaterialRef& v, LoadContext& ctx);
    static json dump(const MaterialRef& v, const DumpContext& ctx);
    static void copy(MaterialRef& d, const MaterialRef& s, CopyContext&) { d = s; }
};

// A polyline with a width that runs from startWidth to endWidth and a colour gradient along it,
// multiplied by the material colour.
class LineRenderer : public Renderer, public ColorTarget {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: positions are in the node's local space
    bool loop = false;          // joins the last point to the first
    float startWidth = 0.1f, endWidth = 0.1f;  // world units
    Gradient colorGradient;                    // along the line, 0 at the first point
    Color color{1.0f};                         // material colour
    SpriteRef texture;                         // material texture (none: plain colour)

    int positionCount() const { return static_cast<int>(positions.size()); }
    void setPositionCount(int n);  // new points repeat the last one (or the origin)
    void setPosition(int index, const Vec3& p);  // out of range: ignored
    Vec3 getPosition(int index) const;
    void setPositions(const std::vector<Vec3>& p) { positions = p; }
    // Takes a material's colour and texture.
    void setMaterial(const Material& m);
    void setMaterial(const MaterialRef& m) { if (m) setMaterial(*m); }
    void setColors(const Color& start, const Color& end) { colorGradient = Gradient::between(start, end); }

    // Points in world space, in order.
    std::vector<Vec3> worldPositions() const;
    // The same into a buffer the caller keeps.
    void worldPositions(std::vector<Vec3>& out) const;
    // Width and colour at a fraction 0..1 of the way along the point list (by index).
    float widthAt(float t) const;
    Color colorAt(float t) const;

    Bounds bounds() const override;
    Color tweenColor() const override { return color; }
    void setTweenColor(const Color& c) override { color = c; }
    static void describe(Fields<LineRenderer>& f);
};

}  // namespace playset
