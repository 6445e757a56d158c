// The farm: one headless frame as it opens (the windmill, balloons, flowers and butterflies
// running) and with every plot grown (four fruit plants with their fruits, six vegetables out of
// the dirt), each also drawn in software at 1200x800 with the camera over the plots.
// Each is repeated and reported as its median.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "backend/Draw.h"
#include "engine/Engine.h"
#include "game/props/FarmManager.h"
#include "game/props/FarmManager2.h"

namespace playset {
namespace {

constexpr int kFarm = 6;

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

void run(Engine& e, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) e.frame(1.0f / 60.0f);
}

// Sows every point of a plot with the bags in turn, as a drop on each point would.
template <class Manager>
void sow(Engine& e, const char* plot, std::initializer_list<const char*> bags) {
    Node* area = e.nodeAtPath(plot);
    auto* manager = area->getComponent<Manager>();
    auto bag = bags.begin();
    for (Node* point : area->children()) {
        Node* seed = e.nodeAtPath(*bag);
        seed->setParent(point);
        manager->ObjectPlacedTo(point);
        if (++bag == bags.end()) bag = bags.begin();
    }
}

void openFarm(Engine& e, bool grown) {
    e.loadSceneNow(kFarm);
    run(e, 1.0f);
    if (grown) {
        sow<FarmManager>(e, "/FruitPlot", {"/AppleSeed", "/CherrySeed", "/CornSeed", "/WheatSeed"});
        sow<FarmManager2>(e, "/VegPlot", {"/CabbageSeed", "/CarrotSeed", "/MoliSeed", "/PumpkinSeed", "/LetuceSeed", "/TurnupSeed"});
        run(e, 13.0f);  // every fruit ripe, every vegetable out of the dirt
    }
    e.mainCamera()->node()->setPosition(Vec3(-6.5f, 0.0f, -10.0f));
}

void frame(benchmark::State& state, bool grown) {
    Engine e(quietConfig());
    openFarm(e, grown);
    for (auto _ : state) e.frame(1.0f / 60.0f);
    state.counters["plants"] = static_cast<double>(e.findObjectsOfType<colorBlinks>().size());
}

void drawn(benchmark::State& state, bool grown) {
    Engine e(quietConfig());
    openFarm(e, grown);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1200, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    {
        backend::Drawer drawer(renderer, e.assets().contentDir());
        drawer.draw(e);  // textures made outside the timing
        for (auto _ : state) {
            e.frame(1.0f / 60.0f);
            drawer.draw(e);
            SDL_RenderFlush(renderer);
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void BM_FarmFrame(benchmark::State& state) { frame(state, false); }
void BM_FarmFrameEveryPlantGrown(benchmark::State& state) { frame(state, true); }
void BM_FarmDrawFrameSoftware(benchmark::State& state) { drawn(state, false); }
void BM_FarmDrawFrameSoftwareEveryPlantGrown(benchmark::State& state) { drawn(state, true); }
BENCHMARK(BM_FarmFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FarmFrameEveryPlantGrown)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FarmDrawFrameSoftware)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FarmDrawFrameSoftwareEveryPlantGrown)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
