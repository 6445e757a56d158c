/*
 * Bends a sprite mesh by its bones on the CPU. bind, run from awake, builds a grid if there are no
 * vertices and records how the mesh sat relative to each bone. deformedVertices then combines
 * those bind poses with the bones' current matrices to give world positions, which bounds also
 * uses. Bones, segments, bind poses and skin matrices are matched by index, so a missing bone
 * still takes up a place in each.
 */
#include "engine/render/SkinnedSpriteMesh.h"

#include <algorithm>
#include <limits>

#include "engine/Engine.h"

namespace playset {

void SkinnedSpriteMesh::Vertex::describe(Fields<Vertex, Vertex>& f) {
    f.field("position", &Vertex::position);
    f.field("uv", &Vertex::uv);
    f.field("bone0", &Vertex::bone0);
    f.field("bone1", &Vertex::bone1);
    f.field("weight0", &Vertex::weight0);
}

namespace {

// The projection is clamped to the segment's ends: for a segment from (0, 0) to (2, 0), the point
// (3, 0) measures 1 from the end. A segment of no length counts as a point, which avoids dividing
// by zero.
float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? glm::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

}  // namespace

// Replaces the whole mesh, and leaves it empty when there is no sprite. The default 4 x 1 grid
// makes 10 vertices and 24 indices. Weights depend on where the bones are at the time of the call.
void SkinnedSpriteMesh::generateGrid() {
    vertices.clear();
    indices.clear();
    if (!sprite) return;
    const int cols = std::max(1, columns), rws = std::max(1, rows);
    const Vec2 size = sprite->sizeInUnits();
    const Vec2 lo = -sprite->pivot * size;
    // Bones as segments in mesh space: from each bone to its first child (or a point along it).
    const Mat4 toMesh = node()->worldToLocal();
    std::vector<std::pair<Vec2, Vec2>> segments;
    for (auto& b : bones) {
        Node* n = b.get();
        if (!n) {
            // A far-off placeholder keeps later segments at their bones' indices, and its distance
            // fails the 1e8 test for a second bone below.
            segments.emplace_back(Vec2(1e9f), Vec2(1e9f));
            continue;
        }
        const Vec2 a(toMesh * Vec4(n->position(), 1.0f));
        Vec2 e = a;
        // A bone without children keeps e equal to a, so it attracts vertices as a point.
        if (n->childCount() > 0) e = Vec2(toMesh * Vec4(n->child(0)->position(), 1.0f));
        segments.emplace_back(a, e);
    }
    for (int y = 0; y <= rws; ++y)
        for (int x = 0; x <= cols; ++x) {
            Vertex v;
            v.uv = Vec2(static_cast<float>(x) / cols, static_cast<float>(y) / rws);
            v.position = lo + v.uv * size;
            // The two nearest bones share the vertex by inverse distance.
            int best = -1, second = -1;
            float d0 = std::numeric_limits<float>::max(), d1 = d0;
            for (int i = 0; i < static_cast<int>(segments.size()); ++i) {
                const float d = distanceToSegment(v.position, segments[i].first, segments[i].second);
                if (d < d0) {
                    // The old nearest bone moves down to second place before it is overwritten.
                    second = best, d1 = d0;
                    best = i, d0 = d;
                } else if (d < d1) {
                    second = i, d1 = d;
                }
            }
            if (best < 0) {
                v.bone0 = -1;
            } else {
                v.bone0 = best;
                if (second >= 0 && d1 < 1e8f) {
                    // The small constant avoids dividing by zero when a vertex lies on a bone.
                    // Distances of 1 and 3 give weight0 of about 0.75; a vertex on a joint shared
                    // by two segments gets 0.5.
                    const float w0 = 1.0f / (d0 + 1e-4f), w1 = 1.0f / (d1 + 1e-4f);
                    v.bone1 = second;
                    v.weight0 = w0 / (w0 + w1);
                }
            }
            vertices.push_back(v);
        }
    const int stride = cols + 1;
    for (int y = 0; y < rws; ++y)
        for (int x = 0; x < cols; ++x) {
            const int i = y * stride + x;
            // Two triangles share the cell's diagonal. With 4 columns the stride is 5, so the
            // first cell is 0, 1, 6 and 0, 6, 5.
            indices.insert(indices.end(), {i, i + 1, i + stride + 1, i, i + stride + 1, i + stride});
        }
}

// May be called again to take a new bind pose; existing vertices and their weights are then kept.
void SkinnedSpriteMesh::bind() {
    if (vertices.empty()) generateGrid();
    meshBind_ = node()->localToWorld();
    bindPoses_.clear();
    for (auto& b : bones) {
        Node* n = b.get();
        // Takes a mesh point into the bone's space. With the mesh at x = 1 and the bone at x = 3
        // this shifts by -2, so moving the bone to x = 4 carries the mesh origin to x = 2. An
        // unmoved bone gives back the mesh matrix exactly as bound.
        bindPoses_.push_back(n ? glm::inverse(n->localToWorld()) * meshBind_ : Mat4(1.0f));
    }
    bound_ = true;
}

void SkinnedSpriteMesh::awake() { bind(); }

std::vector<Vec3> SkinnedSpriteMesh::deformedVertices() const {
    std::vector<Vec3> out;
    std::vector<Mat4> skin;
    deformedVertices(out, skin);
    return out;
}

void SkinnedSpriteMesh::deformedVertices(std::vector<Vec3>& out, std::vector<Mat4>& skin) const {
    out.clear();
    out.reserve(vertices.size());
    const Mat4 mesh = node()->localToWorld();
    // Skinning matrix per bone: now x bind inverse. A bone that is gone (or a mesh never bound)
    // leaves its vertices riding on the mesh's own node.
    skin.assign(bones.size(), mesh);
    // Bones added since bind have no bind pose and keep the mesh matrix.
    if (bound_)
        for (std::size_t i = 0; i < bones.size() && i < bindPoses_.size(); ++i)
            if (Node* n = bones[i].get()) skin[i] = n->localToWorld() * bindPoses_[i];
    // An index outside the bone list, including -1, also falls back to the mesh matrix.
    auto boneMatrix = [&](int i) -> const Mat4& {
        return i >= 0 && i < static_cast<int>(skin.size()) ? skin[static_cast<std::size_t>(i)] : mesh;
    };
    for (auto& v : vertices) {
        const Vec4 p(v.position, 0.0f, 1.0f);
        Vec4 w = boneMatrix(v.bone0) * p;
        // Blends the two world positions rather than the matrices; the weights add up to 1, so w
        // stays 1.
        if (v.bone1 >= 0) w = w * v.weight0 + (boneMatrix(v.bone1) * p) * (1.0f - v.weight0);
        out.emplace_back(w);
    }
}

Bounds SkinnedSpriteMesh::bounds() const {
    const auto pts = deformedVertices();
    // fromPoints cannot take an empty array, so an empty mesh gives a box of no size at the node.
    if (pts.empty()) return Bounds{node()->position(), Vec3(0.0f)};
    return Bounds::fromPoints(pts.data(), static_cast<int>(pts.size()));
}

void SkinnedSpriteMesh::describe(Fields<SkinnedSpriteMesh>& f) {
    f.base<Renderer>();
    f.field("sprite", &SkinnedSpriteMesh::sprite);
    f.field("color", &SkinnedSpriteMesh::color);
    f.field("bones", &SkinnedSpriteMesh::bones);
    f.field("vertices", &SkinnedSpriteMesh::vertices);
    f.field("indices", &SkinnedSpriteMesh::indices);
    f.field("columns", &SkinnedSpriteMesh::columns);
    f.field("rows", &SkinnedSpriteMesh::rows);
}

PLAYSET_COMPONENT(SkinnedSpriteMesh)

}  // namespace playset
