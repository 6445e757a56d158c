#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

namespace playset {

class Engine;
class MovedNodes;
class Node;
struct TypeInfo;

// Every renderer that draws: enabled, on an active node. Renderers join as they are enabled and
// leave as they are disabled or destroyed, so a frame never walks the scene to find them.
//
// Sprites are also filed by their world box in a coarse grid, so a frame looks only at the
// sprites near the view. A box is made again only when it may have changed: its node or an
// ancestor moved (the engine's moved-node list says which), its picture or draw mode was set, or,
// for a sliced sprite, its draw size differs. Renderers of the other kinds follow bones, points or
// particles and are handed out every frame.
class RenderList {
public:
    enum class Kind : std::uint8_t { Sprite, Skinned, Line, Particles };

    RenderList() = default;
    // Engine statics are made by copying their initial value: an empty list.
    RenderList(const RenderList&) : RenderList() {}
    RenderList& operator=(const RenderList&) = delete;
    ~RenderList();

    // The list of an engine (made on first use, kept as long as the engine).
    static RenderList& of(Engine& engine);

    void add(Renderer* r);
    void remove(Renderer* r);
    // A field that sizes the renderer's picture was set.
    void pictureChanged(Renderer* r);
    std::size_t size() const { return count_; }

    struct Candidate {
        Renderer* renderer;
        Kind kind;
    };
    // Appends to `out` every renderer that may reach into the world rectangle (x0, y0, x1, y1),
    // in no particular order. A sprite left out lies wholly beyond one side of it.
    void collect(const Vec4& view, std::vector<Candidate>& out);

    // A sprite's box as the list files it: (x0, y0, x1, y1) around the drawn rectangle flipped
    // either way, or not finite when the transform is not.
    static Vec4 spriteBox(const SpriteRenderer& r);

    // World units a grid cell is wide and high.
    static constexpr float kCell = 4.0f;

private:
    using Slot = std::uint32_t;
    struct Entry {
        Renderer* renderer = nullptr;  // none: a free slot
        Kind kind = Kind::Sprite;
        bool dirty = false;   // listed in dirty_: the box is made again at the next collect
        bool placed = false;  // in the grid's cells, or in wide_
        bool wide = false;    // in wide_: a box too big for cells, or not finite
        bool sliced = false;  // in sliced_: drawn sliced, so its draw size is compared every frame
        unsigned visit = 0;   // the collect that last looked at it (a box spans several cells)
        Slot at = 0;          // its place in others_ or wide_
        Slot slicedAt = 0;    // its place in sliced_
        Vec2 size{0.0f};      // the draw size the box was made with
        Vec4 box{0.0f};
        int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // its cells, when placed in the grid
    };
    void markDirty(Slot s);
    // Adds to or takes from one of the slot lists, keeping each entry's place in it.
    void join(std::vector<Slot>& list, Slot s, Slot Entry::*at);
    void leave(std::vector<Slot>& list, Slot s, Slot Entry::*at);
    void place(Slot s);
    void unplace(Slot s);
    void noteMoved();
    bool isRenderer(const Component* c);
    static std::uint64_t key(int cx, int cy) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
    }
    void offer(Slot s, const Vec4& view, std::vector<Candidate>& out);

    std::vector<Entry> slots_;
    std::vector<Slot> free_;
    std::size_t count_ = 0;
    std::vector<Slot> others_;  // renderers that are not sprites
    std::vector<Slot> wide_;
    std::vector<Slot> sliced_;
    std::vector<Slot> dirty_;
    std::unordered_map<std::uint64_t, std::vector<Slot>> cells_;
    unsigned visit_ = 0;

    // The engine's moved nodes, while the list has renderers (a subscription may not outlive the
    // engine: the last renderer leaving gives it up).
    std::unique_ptr<MovedNodes> moved_;
    std::vector<Node*> movedNodes_;
    std::vector<std::pair<const TypeInfo*, bool>> rendererTypes_;
};

}  // namespace playset
