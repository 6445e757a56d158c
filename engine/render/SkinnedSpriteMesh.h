#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace playset {

// A sprite whose vertices are weighted to bone nodes and follow them; sorted like a sprite.
class SkinnedSpriteMesh : public Renderer, public ColorTarget {
public:
    SpriteRef sprite;
    Color color{1.0f};
    std::vector<Ref<Node>> bones;
    // Mesh in the sprite's local units; each vertex bound to up to two bones.
    struct Vertex {
        Vec2 position{0.0f};
        Vec2 uv{0.0f};
        int bone0 = 0, bone1 = -1;
        float weight0 = 1.0f;
        static void describe(Fields<Vertex, Vertex>& f);
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;

    // Current world positions of the vertices (bent by the bones).
    std::vector<Vec3> deformedVertices() const;
    Bounds bounds() const override;
    Color tweenColor() const override { return color; }
    void setTweenColor(const Color& c) override { color = c; }
    void awake() override;
    static void describe(Fields<SkinnedSpriteMesh>& f);

private:
    std::vector<Mat4> bindPoses_;  // inverse bone matrices at awake
};

}  // namespace playset
