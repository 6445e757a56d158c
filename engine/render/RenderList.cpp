#include "engine/render/RenderList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedSpriteMesh.h"

namespace playset {

namespace {
// A box spanning more cells than this is kept out of the grid and handed out every frame (a
// background wider than the screen).
constexpr long long kMaxCells = 32;
// Cell numbers stay well inside int, however far out a box lies; clamping keeps overlaps.
constexpr float kCellLimit = 1 << 24;

int cellOf(float v) { return static_cast<int>(std::clamp(std::floor(v / RenderList::kCell), -kCellLimit, kCellLimit)); }

template <class V>
void eraseValue(std::vector<V>& v, V x) {
    if (auto it = std::find(v.begin(), v.end(), x); it != v.end()) {
        *it = v.back();
        v.pop_back();
    }
}
}  // namespace

void notePictureChanged(Renderer* r) {
    if (r->list_) r->list_->pictureChanged(r);
}

RenderList::~RenderList() = default;

RenderList& RenderList::of(Engine& engine) {
    // A slot of the engine's own statics: the list lives and dies with its engine.
    static const std::size_t slot = newStaticSlot();
    return engine.statics().get<RenderList>(slot, StaticLifetime::Engine, RenderList{});
}

void RenderList::add(Renderer* r) {
    if (r->list_) return;
    if (!moved_) moved_ = std::make_unique<MovedNodes>(r->engine());
    Slot s;
    if (!free_.empty()) {
        s = free_.back();
        free_.pop_back();
    } else {
        s = static_cast<Slot>(slots_.size());
        slots_.emplace_back();
    }
    Entry& e = slots_[s];
    const bool listed = e.dirty;  // a freed slot may still be listed in dirty_: listed once only
    e = Entry{};
    e.dirty = listed;
    e.renderer = r;
    if (dynamic_cast<SpriteRenderer*>(r)) e.kind = Kind::Sprite;
    else if (dynamic_cast<SkinnedSpriteMesh*>(r)) e.kind = Kind::Skinned;
    else if (dynamic_cast<LineRenderer*>(r)) e.kind = Kind::Line;
    else e.kind = Kind::Particles;
    r->list_ = this;
    r->listIndex_ = s;
    ++count_;
    if (e.kind == Kind::Sprite) markDirty(s);
    else join(others_, s, &Entry::at);
}

void RenderList::join(std::vector<Slot>& list, Slot s, Slot Entry::*at) {
    slots_[s].*at = static_cast<Slot>(list.size());
    list.push_back(s);
}

void RenderList::leave(std::vector<Slot>& list, Slot s, Slot Entry::*at) {
    const Slot i = slots_[s].*at;
    list[i] = list.back();
    slots_[list[i]].*at = i;
    list.pop_back();
}

void RenderList::remove(Renderer* r) {
    if (r->list_ != this) return;
    const Slot s = static_cast<Slot>(r->listIndex_);
    Entry& e = slots_[s];
    if (e.kind == Kind::Sprite) {
        unplace(s);
        if (e.sliced) leave(sliced_, s, &Entry::slicedAt);
    } else {
        leave(others_, s, &Entry::at);
    }
    e.renderer = nullptr;  // a dirty_ listing of this slot is passed over
    e.sliced = false;
    free_.push_back(s);
    r->list_ = nullptr;
    if (--count_ == 0) {
        // Nothing left to keep in step: the subscription goes while its engine surely lives.
        moved_.reset();
        movedNodes_ = {};
        cells_.clear();
        slots_.clear();
        free_.clear();
        dirty_.clear();
    }
}

void RenderList::pictureChanged(Renderer* r) {
    if (r->list_ == this && slots_[r->listIndex_].kind == Kind::Sprite) markDirty(static_cast<Slot>(r->listIndex_));
}

void RenderList::markDirty(Slot s) {
    Entry& e = slots_[s];
    if (e.dirty) return;
    e.dirty = true;
    dirty_.push_back(s);
}

Vec4 RenderList::spriteBox(const SpriteRenderer& r) {
    // The rectangle and its mirror images about the pivot: a flip never takes the picture out.
    const Vec4 rect = r.localRect();
    const float x0 = std::min(rect.x, -rect.z), x1 = std::max(rect.z, -rect.x);
    const float y0 = std::min(rect.y, -rect.w), y1 = std::max(rect.w, -rect.y);
    const Mat4 m = r.node()->localToWorld();
    const Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    Vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        const Vec2 p(m * Vec4(local[i], 0.0f, 1.0f));
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Vec4(std::numeric_limits<float>::quiet_NaN());
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    return Vec4(lo, hi);
}

void RenderList::place(Slot s) {
    Entry& e = slots_[s];
    const Vec4& b = e.box;
    e.placed = true;
    const bool finite = std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z) && std::isfinite(b.w);
    if (finite) {
        e.cx0 = cellOf(b.x), e.cy0 = cellOf(b.y), e.cx1 = cellOf(b.z), e.cy1 = cellOf(b.w);
        const long long cells = (static_cast<long long>(e.cx1) - e.cx0 + 1) * (static_cast<long long>(e.cy1) - e.cy0 + 1);
        if (cells <= kMaxCells) {
            e.wide = false;
            for (int y = e.cy0; y <= e.cy1; ++y)
                for (int x = e.cx0; x <= e.cx1; ++x) cells_[key(x, y)].push_back(s);
            return;
        }
    }
    e.wide = true;
    join(wide_, s, &Entry::at);
}

void RenderList::unplace(Slot s) {
    Entry& e = slots_[s];
    if (!e.placed) return;
    e.placed = false;
    if (e.wide) {
        leave(wide_, s, &Entry::at);
        return;
    }
    for (int y = e.cy0; y <= e.cy1; ++y)
        for (int x = e.cx0; x <= e.cx1; ++x) {
            auto it = cells_.find(key(x, y));
            if (it == cells_.end()) continue;
            eraseValue(it->second, s);
            if (it->second.empty()) cells_.erase(it);
        }
}

// Learnt once per component type: moved nodes are walked with all their components.
bool RenderList::isRenderer(const Component* c) {
    const TypeInfo* type = c->typeInfo();
    if (!type) return dynamic_cast<const Renderer*>(c) != nullptr;
    for (const auto& [t, yes] : rendererTypes_)
        if (t == type) return yes;
    const bool yes = dynamic_cast<const Renderer*>(c) != nullptr;
    rendererTypes_.emplace_back(type, yes);
    return yes;
}

// Sprites on the nodes that moved, and below them, get new boxes.
void RenderList::noteMoved() {
    if (!moved_ || moved_->empty()) return;
    moved_->takeInto(movedNodes_);
    for (Node* n : movedNodes_) {
        if (n->isDestroyed()) continue;
        n->walk([&](Node* d) {
            for (const auto& c : d->components()) {
                if (!isRenderer(c.get())) continue;
                auto* r = static_cast<Renderer*>(c.get());
                if (r->list_ == this && slots_[r->listIndex_].kind == Kind::Sprite) markDirty(static_cast<Slot>(r->listIndex_));
            }
        }, false);
    }
}

void RenderList::offer(Slot s, const Vec4& view, std::vector<Candidate>& out) {
    Entry& e = slots_[s];
    if (e.visit == visit_) return;
    e.visit = visit_;
    // A box that is not finite fails every test here and is kept: the drawing decides.
    const Vec4& b = e.box;
    if (b.z < view.x || b.x > view.z || b.w < view.y || b.y > view.w) return;
    out.push_back({e.renderer, e.kind});
}

void RenderList::collect(const Vec4& view, std::vector<Candidate>& out) {
    noteMoved();
    for (Slot s : sliced_) {
        const Entry& e = slots_[s];
        if (static_cast<const SpriteRenderer*>(e.renderer)->size != e.size) markDirty(s);
    }
    for (Slot s : dirty_) {
        Entry& e = slots_[s];
        if (!e.dirty) continue;
        e.dirty = false;
        if (!e.renderer || e.kind != Kind::Sprite) continue;  // a freed slot's old listing
        const auto* r = static_cast<const SpriteRenderer*>(e.renderer);
        unplace(s);
        e.box = spriteBox(*r);
        e.size = r->size;
        const bool sliced = r->drawMode == DrawMode::Sliced;
        if (sliced && !e.sliced) join(sliced_, s, &Entry::slicedAt);
        if (!sliced && e.sliced) leave(sliced_, s, &Entry::slicedAt);
        e.sliced = sliced;
        place(s);
    }
    dirty_.clear();

    if (++visit_ == 0) {  // wrapped: no entry may look visited already
        for (Entry& e : slots_) e.visit = 0;
        visit_ = 1;
    }
    for (Slot s : others_) out.push_back({slots_[s].renderer, slots_[s].kind});
    for (Slot s : wide_) offer(s, view, out);
    const int cx0 = cellOf(view.x), cy0 = cellOf(view.y), cx1 = cellOf(view.z), cy1 = cellOf(view.w);
    const long long span = (static_cast<long long>(cx1) - cx0 + 1) * (static_cast<long long>(cy1) - cy0 + 1);
    if (span > static_cast<long long>(cells_.size())) {
        // A view over more cells than are filled (zoomed far out): every filled cell instead.
        for (auto& [k, items] : cells_)
            for (Slot s : items) offer(s, view, out);
        return;
    }
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x)
            if (auto it = cells_.find(key(x, y)); it != cells_.end())
                for (Slot s : it->second) offer(s, view, out);
}

}  // namespace playset
