// The playground (build index 8) and the shop (9): one frame of each scene at rest, and one frame
// while it is busiest (every child riding at once; every machine working, a good falling).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "game/characters/CharacterBarController.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {
namespace {

constexpr int kPlayground = 8;
constexpr int kShop = 9;

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

void frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i) e.frame(1.0f / 60.0f);
}

Node* root(Engine& e, const std::string& name) {
    for (Node* r : e.roots())
        if (r->name == name) return r;
    return nullptr;
}

void BM_SceneFrameAtRest(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(static_cast<int>(state.range(0)));
    frames(e, 120);
    for (auto _ : state) e.frame(1.0f / 60.0f);
}
BENCHMARK(BM_SceneFrameAtRest)->Arg(kPlayground)->Arg(kShop)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Three children on the three rides, each started again as soon as it ends.
void BM_PlaygroundFrameEveryRideGoing(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kPlayground);
    frames(e, 90);
    auto* bar = CharacterBarController::instance.get();
    const char* rides[] = {"Slide", "Stairs", "Trampoline"};
    std::vector<std::pair<PlacingObjectData*, Node*>> riding;
    for (int i = 0; i < 3; ++i) {
        Node* kid = bar->arrayOfStandingPoints[static_cast<std::size_t>(i)]->child(0);
        Node* ride = root(e, rides[i]);
        Node* spot = ride->find("Spot");
        kid->setParent(spot, false);
        kid->setLocalPosition(Vec3(0.0f));
        riding.emplace_back(ride->getComponent<PlacingObjectData>(), spot);
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 200 == 0)
            for (auto& [area, spot] : riding) area->OnObjectPlaced.raise(spot);
        e.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_PlaygroundFrameEveryRideGoing)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
