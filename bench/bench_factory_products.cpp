// A child who keeps pressing the juicer: a frame of the factory after many presses, with the
// number of glasses the hall holds by then (the juicer keeps only a few).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

#include "engine/Engine.h"

namespace playset {
namespace {

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

int glasses(Engine& e) {
    int n = 0;
    std::function<void(Node*)> walk = [&](Node* node) {
        static const char* const kJuices[] = {"JuiceOrange", "JuiceRed", "JuiceYellow", "JuicePurple"};
        n += std::count(std::begin(kJuices), std::end(kJuices), node->name);
        for (std::size_t i = 0; i < node->childCount(); ++i) walk(node->child(i));
    };
    for (Node* r : e.roots()) walk(r);
    return n;
}

void BM_FactoryFrameAfterJuicerPresses(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(2);
    e.frame(1.0f / 60.0f);
    Node* button = e.nodeAtPath("/JuicerBtn");
    Camera* cam = e.mainCamera();
    const Vec2 at(cam->worldToScreen(button->position()));
    for (int64_t i = 0; i < state.range(0); ++i) {
        e.inputDevice().touchDown(0, at);
        e.frame(1.0f / 60.0f);
        e.inputDevice().touchUp(0);
        for (int f = 0; f < 186; ++f) e.frame(1.0f / 60.0f);  // the juicer is ready again after 3 s
    }
    for (auto _ : state) e.frame(1.0f / 60.0f);
    state.counters["glasses"] = glasses(e);
}
BENCHMARK(BM_FactoryFrameAfterJuicerPresses)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
