// Engine core figures: one frame of a busy scene, and the depth walk that drag code does over a
// subtree's renderers to find its lowest and highest sorting order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>

#include "engine/Engine.h"

namespace playset {

// A behaviour with a small per-frame step, like a bobbing toy.
class BenchSpinner : public Behaviour {
public:
    float phase = 0.0f;
    void update() override {
        phase += engine().time().deltaTime();
        if (phase > 1.0f) phase -= 1.0f;
    }
    static void describe(Fields<BenchSpinner>&) {}
};
PLAYSET_COMPONENT(BenchSpinner)

namespace {

Routine pulse(BenchSpinner* s) {
    for (;;) {
        co_await wait(0.1f);
        s->phase = 0.0f;
    }
}

// 5,000 nodes in 50 groups of 100; 2,000 behaviours, 500 endless tweens, 100 routines.
void buildBusyScene(Engine& e) {
    e.loadSceneFromJson(json::parse(R"({"name": "bench", "nodes": []})"), "bench.json");
    std::vector<BenchSpinner*> spinners;
    for (int g = 0; g < 50; ++g) {
        Node* group = e.createNode("Group" + std::to_string(g));
        for (int i = 0; i < 99; ++i) {
            Node* n = e.createNode("Item" + std::to_string(i), group);
            n->setLocalPosition(Vec3(static_cast<float>(i), static_cast<float>(g), 0));
            const int index = g * 99 + i;
            if (index < 2000) spinners.push_back(n->addComponent<BenchSpinner>());
            if (index < 500)
                e.tweens().moveLocalAxis(n, 1, n->localPosition().y + 1.0f, 0.7f).setLoops(-1, LoopType::Yoyo);
        }
    }
    for (int i = 0; i < 100; ++i) spinners[i]->startRoutine(pulse(spinners[i]));
    e.frame(1.0f / 60.0f);  // starts run once
}

void BM_FrameOfBusyScene(benchmark::State& state) {
    Engine e;
    buildBusyScene(e);
    for (auto _ : state) e.frame(1.0f / 60.0f);
    state.counters["tweens"] = static_cast<double>(e.tweens().activeCount());
    state.counters["routines"] = static_cast<double>(e.scheduler().runningCount());
}
BENCHMARK(BM_FrameOfBusyScene)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DepthWalkOver200Renderers(benchmark::State& state) {
    Engine e;
    e.loadSceneFromJson(json::parse(R"({"name": "bench", "nodes": []})"), "bench.json");
    Node* root = e.createNode("Toy");
    Node* parent = root;
    for (int i = 0; i < 200; ++i) {
        Node* n = e.createNode("Part" + std::to_string(i), i % 10 == 0 ? root : parent);
        n->addComponent<SpriteRenderer>()->sortingOrder = (i * 37) % 101 - 50;
        parent = n;
    }
    for (auto _ : state) {
        int lo = INT_MAX, hi = INT_MIN;
        for (auto* r : root->getComponentsInChildren<SpriteRenderer>(true)) {
            lo = std::min(lo, r->sortingOrder);
            hi = std::max(hi, r->sortingOrder);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_DepthWalkOver200Renderers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
