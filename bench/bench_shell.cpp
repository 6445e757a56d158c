// The game's shell: from start to the menu's first frame drawn (in software at 1200x800, a cold
// engine each time: content read, textures made), a scene switch through the loading screen
// without the 4 s its bar takes by design (the loading screen's load and first frame, then the
// house's), and saving and restoring the largest scene (the house).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "backend/Draw.h"
#include "engine/Engine.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/StateSaverAndLoader.h"

namespace playset {
namespace {

constexpr int kMenu = 0, kLoading = 7, kHouse = 5;

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    c.dataDir = std::filesystem::temp_directory_path() / "playset_bench_shell";
    return c;
}

void BM_MenuStartToFirstFrame(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1200, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    for (auto _ : state) {
        Engine e(quietConfig());
        e.loadSceneNow(kMenu);
        e.frame(1.0f / 60.0f);
        backend::Drawer drawer(renderer, e.assets().contentDir());
        drawer.draw(e);
        SDL_RenderFlush(renderer);
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_MenuStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SceneSwitchThroughLoading(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kHouse);  // caches warm, as on a later visit
    e.loadSceneNow(kLoading);
    for (auto _ : state) {
        e.loadSceneNow(kLoading);
        e.frame(1.0f / 60.0f);
        e.loadSceneNow(kHouse);
        e.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_SceneSwitchThroughLoading)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

StateSaverAndLoader* openHouse(Engine& e) {
    std::filesystem::remove_all(e.dataDirectory());
    e.loadSceneNow(kHouse);
    for (int i = 0; i < 90; ++i) e.frame(1.0f / 60.0f);
    return StateSaverAndLoader::instance.get();
}

void BM_HouseSave(benchmark::State& state) {
    Engine e(quietConfig());
    StateSaverAndLoader* saver = openHouse(e);
    for (auto _ : state) saver->SaveTheState();
    state.counters["objects"] = static_cast<double>(saver->arrayOfObjectStateToSave.size());
    state.counters["nodes"] = static_cast<double>(saver->arrayOfAllObjects.size());
}
BENCHMARK(BM_HouseSave)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HouseRestore(benchmark::State& state) {
    Engine e(quietConfig());
    StateSaverAndLoader* saver = openHouse(e);
    saver->SaveTheState();
    const auto file = saver->pathName;
    for (auto _ : state) {
        // What the restore does in its frame: read, check against the lists, apply.
        auto read = persistence::readLevelFile(file);
        if (!read || !saver->misfit(read.value()).empty()) state.SkipWithError("the house's save does not read back");
        else saver->apply(read.value());
    }
}
BENCHMARK(BM_HouseRestore)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
