#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace playset {

class Engine;
class Node;

// Every renderer that draws: enabled, on an active node. Renderers join as they are enabled and
// leave as they are disabled or destroyed, so a frame never walks the scene to find them.
//
// Sprites also keep their world box (the drawn rectangle's axis-aligned bounds), made again only
// when their node or an ancestor moved or what sizes the picture changed (sprite, draw mode,
// draw size, flips). `collect` hands out the sprites whose box meets a world rectangle, and every
// renderer of the other kinds, whose shape follows bones, points or particles.
class RenderList {
public:
    enum class Kind : std::uint8_t { Sprite, Skinned, Line, Particles };

    // The list of an engine (made on first use, kept as long as the engine).
    static RenderList& of(Engine& engine);

    void add(Renderer* r);
    void remove(Renderer* r);
    std::size_t size() const { return entries_.size(); }

    struct Candidate {
        Renderer* renderer;
        Kind kind;
    };
    // Appends to `out` every renderer that may reach into the world rectangle (x0, y0, x1, y1).
    // A sprite left out lies wholly beyond one side of it.
    void collect(const Vec4& view, std::vector<Candidate>& out);

    // A sprite's box as `collect` sees it: (x0, y0, x1, y1), or non-finite when it cannot say.
    static Vec4 spriteBox(const SpriteRenderer& r);

private:
    struct Entry {
        Renderer* renderer = nullptr;
        Kind kind = Kind::Sprite;
        bool boxed = false;                // the box below is made and belongs to the key after it
        DrawMode mode = DrawMode::Simple;  // what the box was made from
        bool flipX = false, flipY = false;
        SpriteRef sprite;
        Vec2 size{0.0f};
        unsigned long long stamp = 0;  // newest transform stamp along the node's parent chain
        Vec4 box{0.0f};
    };
    bool stale(const Entry& e, bool anyMoved) const;
    void rebox(Entry& e);

    std::vector<Entry> entries_;
    unsigned long long epoch_ = 0;  // Node::transformEpoch() at the last collect
};

}  // namespace playset
