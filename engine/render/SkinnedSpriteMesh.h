#pragma once
#include <vector>

#include "engine/render/Renderer.h"

namespace playset {

// A sprite whose vertices are weighted to bone nodes and follow them; sorted like a sprite.
//
// The mesh is given in the node's local units with uv in 0..1 of the sprite (0, 0 bottom-left).
// Without authored vertices the sprite's rectangle is cut into `columns` x `rows` cells and each
// vertex is weighted to the nearest bone segments (so an arm bends smoothly at its joints).
// The pose at awake is the bind pose: a vertex follows each bone's movement since then.
class SkinnedSpriteMesh : public Renderer, public ColorTarget {
public:
    SpriteRef sprite;
    Color color{1.0f};
    std::vector<Ref<Node>> bones;
    // Mesh in the node's local units; each vertex bound to up to two bones (-1: none).
    struct Vertex {
        Vec2 position{0.0f};
        Vec2 uv{0.0f};
        int bone0 = 0, bone1 = -1;
        float weight0 = 1.0f;  // bone1 gets 1 - weight0
        static void describe(Fields<Vertex, Vertex>& f);
    };
    std::vector<Vertex> vertices;
    std::vector<int> indices;  // triangles, three per triangle
    int columns = 4, rows = 1;  // the generated grid when no vertices are authored

    // Current world positions of the vertices (bent by the bones), in vertex order.
    std::vector<Vec3> deformedVertices() const;
    // The same into `out`, with `skin` for the bones' matrices: buffers a caller keeps from frame
    // to frame, so drawing allocates nothing once they have grown.
    void deformedVertices(std::vector<Vec3>& out, std::vector<Mat4>& skin) const;
    Bounds bounds() const override;
    Color tweenColor() const override { return color; }
    void setTweenColor(const Color& c) override { color = c; }
    void awake() override;
    // Takes the current pose as the bind pose (awake does this once).
    void bind();
    static void describe(Fields<SkinnedSpriteMesh>& f);

private:
    void generateGrid();
    std::vector<Mat4> bindPoses_;  // per bone: inverse bone matrix at bind x mesh matrix at bind
    Mat4 meshBind_{1.0f};
    bool bound_ = false;
};

}  // namespace playset
