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
// The newest transform change along a node's parent chain: it grows whenever the node's world
// transform may have changed.
unsigned long long chainStamp(const Node* n) {
    unsigned long long s = 0;
    for (; n; n = n->parent()) s = std::max(s, n->transformStamp());
    return s;
}
}  // namespace

RenderList& RenderList::of(Engine& engine) {
    // A slot of the engine's own statics: the list lives and dies with its engine.
    static const std::size_t slot = newStaticSlot();
    return engine.statics().get<RenderList>(slot, StaticLifetime::Engine, RenderList{});
}

void RenderList::add(Renderer* r) {
    if (r->list_) return;
    Entry e;
    e.renderer = r;
    if (dynamic_cast<SpriteRenderer*>(r)) e.kind = Kind::Sprite;
    else if (dynamic_cast<SkinnedSpriteMesh*>(r)) e.kind = Kind::Skinned;
    else if (dynamic_cast<LineRenderer*>(r)) e.kind = Kind::Line;
    else e.kind = Kind::Particles;
    r->list_ = this;
    r->listIndex_ = entries_.size();
    entries_.push_back(std::move(e));
}

void RenderList::remove(Renderer* r) {
    if (r->list_ != this) return;
    const std::size_t i = r->listIndex_;
    if (i + 1 != entries_.size()) {
        entries_[i] = std::move(entries_.back());
        entries_[i].renderer->listIndex_ = i;
    }
    entries_.pop_back();
    r->list_ = nullptr;
}

Vec4 RenderList::spriteBox(const SpriteRenderer& r) {
    const Mat4 m = r.drawnMatrix();
    const Vec4 rect = r.localRect();
    const Vec2 local[4] = {{rect.x, rect.y}, {rect.z, rect.y}, {rect.z, rect.w}, {rect.x, rect.w}};
    Vec2 lo(0.0f), hi(0.0f);
    for (int i = 0; i < 4; ++i) {
        const Vec2 p(m * Vec4(local[i], 0.0f, 1.0f));
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return Vec4(std::numeric_limits<float>::quiet_NaN());
        lo = i == 0 ? p : glm::min(lo, p);
        hi = i == 0 ? p : glm::max(hi, p);
    }
    return Vec4(lo, hi);
}

bool RenderList::stale(const Entry& e, bool anyMoved) const {
    if (!e.boxed) return true;
    const auto* s = static_cast<const SpriteRenderer*>(e.renderer);
    if (s->sprite.get() != e.sprite.get() || s->drawMode != e.mode || s->size != e.size || s->flipX != e.flipX ||
        s->flipY != e.flipY)
        return true;
    return anyMoved && chainStamp(s->node()) != e.stamp;
}

void RenderList::rebox(Entry& e) {
    const auto* s = static_cast<const SpriteRenderer*>(e.renderer);
    e.sprite = s->sprite;  // held, so a new picture can never come back at the old one's address
    e.mode = s->drawMode;
    e.size = s->size;
    e.flipX = s->flipX;
    e.flipY = s->flipY;
    e.stamp = chainStamp(s->node());
    e.box = spriteBox(*s);
    e.boxed = true;
}

void RenderList::collect(const Vec4& view, std::vector<Candidate>& out) {
    const unsigned long long now = Node::transformEpoch();
    const bool anyMoved = now != epoch_;
    epoch_ = now;
    for (Entry& e : entries_) {
        if (e.kind == Kind::Sprite) {
            if (stale(e, anyMoved)) rebox(e);
            // A box that is not finite fails every test here and is kept: the drawing decides.
            const Vec4& b = e.box;
            if (b.z < view.x || b.x > view.z || b.w < view.y || b.y > view.w) continue;
        }
        out.push_back({e.renderer, e.kind});
    }
}

}  // namespace playset
