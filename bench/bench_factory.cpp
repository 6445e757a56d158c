// The ice-cream factory scene: how long it takes to open, and one headless frame of it while
// its stations run (the valve drains, the milk pours, a cream rises, a juice slides out).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"

namespace playset {
namespace {

constexpr int kFactory = 2;

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

void BM_FactoryLoad(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kFactory);  // warm the template and asset caches once, as a second visit does
    for (auto _ : state) {
        e.loadSceneNow(kFactory);
        e.frame(1.0f / 60.0f);  // the first frame runs every start()
    }
}
BENCHMARK(BM_FactoryLoad)->Unit(benchmark::kMillisecond);

void BM_FactoryColdLoad(benchmark::State& state) {
    for (auto _ : state) {
        Engine e(quietConfig());
        e.loadSceneNow(kFactory);
        e.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_FactoryColdLoad)->Unit(benchmark::kMillisecond);

// Presses a station's collider the way a finger does: down for a frame, then up.
void press(Engine& e, const char* path) {
    Node* n = e.nodeAtPath(path);
    Camera* cam = e.mainCamera();
    if (!n || !cam) return;
    cam->node()->setPosition(Vec3(std::clamp(n->position().x, -8.4f, 8.4f), 0.0f, -10.0f));
    e.inputDevice().touchDown(0, Vec2(cam->worldToScreen(n->position())));
    e.frame(1.0f / 60.0f);
    e.inputDevice().touchUp(0);
    e.frame(1.0f / 60.0f);
}

const char* const kStations[] = {"/valve", "/MilkBtn", "/BlueBtn", "/IceCreamMachine/Mint/IceCreamBtn", "/JuicerBtn",
                                 "/Fruit2", "/Tap", "/MilkCanMachine/RedBtn"};

// Idle: every station has finished; particles that loop keep running.
void BM_FactoryFrame(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kFactory);
    e.frame(1.0f / 60.0f);
    for (const char* s : kStations) press(e, s);
    for (int i = 0; i < 600; ++i) e.frame(1.0f / 60.0f);
    for (auto _ : state) e.frame(1.0f / 60.0f);
}
BENCHMARK(BM_FactoryFrame)->Unit(benchmark::kMicrosecond);

// In play: a station is pressed every quarter second, round the hall, so tweens, sequences,
// particles and new products are always under way.
void BM_FactoryBusyFrame(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kFactory);
    e.frame(1.0f / 60.0f);
    std::size_t next = 0;
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 15 == 0) {
            press(e, kStations[next]);  // two frames
            next = (next + 1) % std::size(kStations);
            // A child carries the juices off; keep the hall as full as it is in play.
            if (next == 0)
                for (Node* r : e.roots())
                    if (r->name.rfind("Juice", 0) == 0 && r->childCount() == 0 && r->name != "JuicerGuard" &&
                        r->name != "JuiceDrops" && r->name != "JuicerBtn")
                        e.destroy(r);
        } else {
            e.frame(1.0f / 60.0f);
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FactoryBusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
