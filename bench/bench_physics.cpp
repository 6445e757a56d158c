// Physics queries in a scene of 10,000 colliders: overlap circles of radius 0.1 (what a pick
// under the finger asks) through the engine and straight on Box2D with the same bodies, and
// ray casts that return every hit.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/Engine.h"

using namespace playset;

namespace {

constexpr int kSide = 100;  // a 100 x 100 grid: 10,000 colliders

// Cell (i, j) at (i, j): boxes of 0.6 turned by a few degrees, every third one a circle.
struct Cell {
    Vec2 at;
    float angleDeg;
    bool circle;
};

std::vector<Cell> grid() {
    std::vector<Cell> cells;
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i)
            cells.push_back({Vec2(i, j), static_cast<float>((i * 7 + j * 3) % 40), (i + j) % 3 == 0});
    return cells;
}

std::vector<Vec2> queryPoints() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(0.0f, static_cast<float>(kSide - 1));
    std::vector<Vec2> out(1024);
    for (Vec2& p : out) p = Vec2(d(rng), d(rng));
    return out;
}

std::unique_ptr<Engine> gridScene() {
    auto e = std::make_unique<Engine>();
    Node* root = e->createNode("Grid");
    int n = 0;
    for (const Cell& c : grid()) {
        Node* node = e->createNode("c" + std::to_string(n++), root);
        node->setPosition(Vec3(c.at, 0));
        node->setLocalEulerAngles(Vec3(0, 0, c.angleDeg));
        if (c.circle) node->addComponent<CircleCollider2D>()->radius = 0.3f;
        else node->addComponent<BoxCollider2D>()->size = Vec2(0.6f);
    }
    e->physics().syncTransforms();
    return e;
}

// The same shapes straight in Box2D: one static body per collider, as the engine keeps them.
std::unique_ptr<b2World> gridWorld() {
    auto w = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    for (const Cell& c : grid()) {
        b2BodyDef def;
        def.position.Set(c.at.x, c.at.y);
        def.angle = glm::radians(c.angleDeg);
        b2Body* body = w->CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.3f, 0.3f);
        b2CircleShape circle;
        circle.m_radius = 0.3f;
        if (c.circle) body->CreateFixture(&circle, 1.0f);
        else body->CreateFixture(&box, 1.0f);
    }
    return w;
}

void BM_OverlapCircleEngine(benchmark::State& state) {
    auto e = gridScene();
    const auto points = queryPoints();
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        auto hits = e->physics().overlapCircleAll(points[i++ & 1023], 0.1f);
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapCircleEngine);

void BM_OverlapCircleBox2D(benchmark::State& state) {
    auto w = gridWorld();
    const auto points = queryPoints();
    struct Query : b2QueryCallback {
        b2CircleShape circle;
        b2Transform at;
        std::vector<b2Fixture*> found;
        bool ReportFixture(b2Fixture* f) override {
            if (b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) found.push_back(f);
            return true;
        }
    } q;
    q.circle.m_radius = 0.1f;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const Vec2 p = points[i++ & 1023];
        q.found.clear();
        q.at.Set(b2Vec2(p.x, p.y), 0.0f);
        b2AABB box;
        box.lowerBound.Set(p.x - 0.1f, p.y - 0.1f);
        box.upperBound.Set(p.x + 0.1f, p.y + 0.1f);
        w->QueryAABB(&q, box);
        std::vector<b2Fixture*> hits(q.found);  // a result of its own, as the engine returns
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits/query"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapCircleBox2D);

// After any node moved, the next query first refreshes every shape.
void BM_OverlapCircleAfterAMove(benchmark::State& state) {
    auto e = gridScene();
    Node* mover = e->createNode("Mover");
    mover->addComponent<BoxCollider2D>();
    const auto points = queryPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        mover->setPosition(Vec3(static_cast<float>(i & 63), -5, 0));
        benchmark::DoNotOptimize(e->physics().overlapCircleAll(points[i++ & 1023], 0.1f).data());
    }
}
BENCHMARK(BM_OverlapCircleAfterAMove)->Unit(benchmark::kMicrosecond);

// One frame's physics update (one 0.02 s step) with the 10,000 colliders lying still: the
// refresh that looks for assigned fields, and Box2D's step.
void BM_PhysicsStepStillScene(benchmark::State& state) {
    auto e = gridScene();
    for (auto _ : state) e->physics().update(Physics::kStep);
}
BENCHMARK(BM_PhysicsStepStillScene)->Unit(benchmark::kMicrosecond);

// Down a column of the grid (100 hits among 10,000), unlimited length.
void BM_RaycastAllGridColumn(benchmark::State& state) {
    auto e = gridScene();
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        auto hits = e->physics().raycastAll(Vec2(static_cast<float>(i++ % kSide), kSide + 5.0f), Vec2(0, -1));
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits/ray"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllGridColumn)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllGridColumnBox2D(benchmark::State& state) {
    auto w = gridWorld();
    struct Cast : b2RayCastCallback {
        std::vector<std::pair<float, b2Fixture*>> hits;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float fraction) override {
            hits.emplace_back(fraction, f);
            return 1.0f;
        }
    } cast;
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(i++ % kSide);
        cast.hits.clear();
        w->RayCast(&cast, b2Vec2(x, kSide + 5.0f), b2Vec2(x, -1.0e6f));
        std::sort(cast.hits.begin(), cast.hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
        found += cast.hits.size();
        benchmark::DoNotOptimize(cast.hits.data());
    }
    state.counters["hits/ray"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllGridColumnBox2D)->Unit(benchmark::kMicrosecond);

// 10,000 colliders stacked in one column: the ray returns every one of them.
void BM_RaycastAllThroughTenThousand(benchmark::State& state) {
    auto e = std::make_unique<Engine>();
    for (int k = 0; k < kSide * kSide; ++k) {
        Node* n = e->createNode("s" + std::to_string(k));
        n->setPosition(Vec3(0, -static_cast<float>(k), 0));
        n->addComponent<BoxCollider2D>()->size = Vec2(0.5f);
    }
    e->physics().syncTransforms();
    std::size_t found = 0;
    for (auto _ : state) {
        auto hits = e->physics().raycastAll(Vec2(0, 1), Vec2(0, -1));
        found += hits.size();
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["hits/ray"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllThroughTenThousand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
