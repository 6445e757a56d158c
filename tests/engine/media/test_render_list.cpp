// The list of renderers that draw, and the sprites it hands out for a view: played against the
// plain answer (walk the scene, test every drawn rectangle) through seeded runs of what play does
// to renderers: moves, re-parenting, scaling, activation, enabling, new pictures, draw modes and
// sizes, flips, renderers of every kind coming and going, with and without a look in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

// The drawn rectangle's box, flips included: what the plain answer tests against a view.
Vec4 drawnBox(const SpriteRenderer& r) {
    const Mat4 m = r.drawnMatrix();
    const Vec4 rect = r.localRect();
    const Vec2 local[4] = {{rect.x, rect.y}, {rect.z, rect.y}, {rect.z, rect.w}, {rect.x, rect.w}};
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec2& p : local) {
        const Vec2 q(m * Vec4(p, 0.0f, 1.0f));
        lo = glm::min(lo, q);
        hi = glm::max(hi, q);
    }
    return Vec4(lo, hi);
}

bool overlaps(const Vec4& a, const Vec4& b) { return a.z >= b.x && a.x <= b.z && a.w >= b.y && a.y <= b.w; }

class RenderListRun : public ::testing::TestWithParam<std::uint32_t> {
protected:
    World w{R"({"name": "List", "nodes": []})"};
    std::mt19937 rnd{GetParam()};
    std::vector<SpriteRef> pictures;
    std::vector<Ref<Node>> nodes;  // checked: destroyed ones are freed at the end of their frame

    float range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rnd); }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); }
    Node* anyNode() {
        std::erase_if(nodes, [](const Ref<Node>& n) { return !n; });
        return nodes.empty() ? nullptr : nodes[static_cast<std::size_t>(pick(static_cast<int>(nodes.size())))].get();
    }
    template <class T>
    T* anyOf() {
        for (int tries = 0; tries < 8; ++tries)
            if (Node* n = anyNode())
                if (T* t = n->getComponent<T>()) return t;
        return nullptr;
    }

    void addNode() {
        Node* parent = pick(3) == 0 ? anyNode() : nullptr;
        Node* n = w->createNode("n", parent);
        n->setPosition({range(-40, 40), range(-30, 30), 0});
        switch (pick(6)) {
            case 0: n->addComponent<LineRenderer>()->positions = {{range(-5, 5), 0, 0}, {range(-5, 5), 1, 0}}; break;
            case 1: n->addComponent<ParticleSystem>(); break;
            case 2: break;  // a node without a renderer, maybe a parent of some
            default: {
                auto* s = n->addComponent<SpriteRenderer>();
                s->sprite = pictures[static_cast<std::size_t>(pick(static_cast<int>(pictures.size())))];
                if (pick(4) == 0) {
                    s->drawMode = DrawMode::Sliced;
                    s->size = Vec2(range(0.1f, 6), range(0.1f, 6));
                }
            }
        }
        nodes.emplace_back(n);
    }

    void change() {
        switch (pick(13)) {
            case 0: if (Node* n = anyNode()) n->setPosition({range(-40, 40), range(-30, 30), 0}); break;
            case 1: if (Node* n = anyNode()) n->setParent(pick(2) ? anyNode() : nullptr); break;
            case 2: if (Node* n = anyNode()) n->setLocalScale(Vec3(range(0.2f, 6), range(0.2f, 6), 1)); break;
            case 3: if (Node* n = anyNode()) n->setLocalEulerAngles({0, 0, range(0, 360)}); break;
            case 4: if (Node* n = anyNode()) n->setActive(!n->activeSelf()); break;
            case 5: if (auto* r = anyOf<Renderer>()) r->setEnabled(!r->enabled()); break;
            case 6: if (auto* s = anyOf<SpriteRenderer>()) s->sprite = pictures[static_cast<std::size_t>(pick(3))]; break;
            case 7: if (auto* s = anyOf<SpriteRenderer>()) s->drawMode = s->drawMode == DrawMode::Sliced ? DrawMode::Simple : DrawMode::Sliced; break;
            case 8: if (auto* s = anyOf<SpriteRenderer>()) s->size.y = range(0.1f, 8); break;
            case 9: if (auto* s = anyOf<SpriteRenderer>()) (pick(2) ? s->flipX : s->flipY) ^= true; break;
            case 10: if (Node* n = anyNode()) w->destroy(n); break;
            case 11:  // a short life: gone before anything looked, its place taken at once
                addNode();
                w->destroy(nodes.back().get());
                addNode();
                break;
            default: addNode();
        }
    }

    void SetUp() override {
        pictures = {w->assets().sprite("sandbox/ball.svg"), w->assets().sprite("factory/bg_factory.svg"),
                    w->assets().sprite("factory/bee.svg")};
        for (int i = 0; i < 60; ++i) addNode();
    }
};

TEST_P(RenderListRun, HandsOutEveryLiveRendererOnceAndNoSpriteThatReachesTheView) {
    RenderList& list = RenderList::of(w.engine());
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<RenderList::Candidate> got;
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        for (int k = pick(6); k >= 0; --k) change();
        if (pick(3) == 0) w.frames(1);  // destruction is done at the end of a frame
        if (pick(4) == 0) continue;     // changes pile up between looks too

        const std::vector<Renderer*> live = w->sortedRenderers();
        ASSERT_EQ(list.size(), live.size());
        const Vec2 c(range(-40, 40), range(-30, 30));
        const Vec4 view(c.x - range(0, 10), c.y - range(0, 6), c.x + range(0, 10), c.y + range(0, 6));
        got.clear();
        list.collect(view, got);
        std::multiset<const Renderer*> handed;
        for (auto& g : got) handed.insert(g.renderer);
        for (const Renderer* r : live) {
            const auto* s = dynamic_cast<const SpriteRenderer*>(r);
            if (!s || overlaps(drawnBox(*s), view)) {
                EXPECT_EQ(handed.count(r), 1u) << r->node()->path() << (s ? " (sprite)" : "");
            }
        }
        for (const Renderer* r : handed)
            EXPECT_NE(std::find(live.begin(), live.end(), r), live.end()) << "handed out, but it does not draw";
        EXPECT_EQ(handed.size(), std::set<const Renderer*>(handed.begin(), handed.end()).size()) << "one handed out twice";

        // The whole world as the view: every one of them, once.
        got.clear();
        list.collect(Vec4(-inf, -inf, inf, inf), got);
        ASSERT_EQ(got.size(), live.size());
        std::set<const Renderer*> all;
        for (auto& g : got) all.insert(g.renderer);
        EXPECT_EQ(all, std::set<const Renderer*>(live.begin(), live.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RenderListRun, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
}  // namespace playset
