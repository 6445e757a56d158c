// The house: opening it, one headless frame while its props run (lamp, stove, tap, radio, a toast sliding
// out, the clock and the bird on their loops), and the same frame drawn in software at 1200x800.
// Each is repeated and reported as its median.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "backend/Draw.h"
#include "engine/Engine.h"
#include "engine/render/ParticleSystem.h"

namespace playset {
namespace {

constexpr int kHouse = 5;

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

void tapAt(Engine& e, Vec3 world) {
    Camera* cam = e.mainCamera();
    cam->node()->setPosition(Vec3(std::clamp(world.x, -12.5f, 12.5f), 0.0f, -10.0f));
    e.inputDevice().touchDown(0, Vec2(cam->worldToScreen(world)));
    e.frame(1.0f / 60.0f);
    e.inputDevice().touchUp(0);
    e.frame(1.0f / 60.0f);
}

void tap(Engine& e, const char* path) {
    Node* n = e.nodeAtPath(path);
    if (!n) return;
    Vec3 p = n->position();
    if (auto* box = n->getComponent<BoxCollider2D>()) p = box->bounds().center;
    tapAt(e, p);
}

// Every prop that runs on its own is switched on; the camera looks at the kitchen's busiest part.
void playHouse(Engine& e) {
    e.loadSceneNow(kHouse);
    e.frame(1.0f / 60.0f);
    for (const char* p : {"/Lamp", "/Stove", "/Tap", "/Radio", "/Curtains", "/Picture"}) tap(e, p);
    tapAt(e, Vec3(-15.6f, -1.6f, 0.0f));  // the fridge
    tapAt(e, Vec3(-6.4f, 1.9f, 0.0f));    // the cupboard
    for (int i = 0; i < 120; ++i) e.frame(1.0f / 60.0f);
    e.mainCamera()->node()->setPosition(Vec3(-7.5f, 0.0f, -10.0f));
}

void BM_HouseLoad(benchmark::State& state) {
    Engine e(quietConfig());
    e.loadSceneNow(kHouse);  // the template and asset caches warm, as on a second visit
    for (auto _ : state) {
        e.loadSceneNow(kHouse);
        e.frame(1.0f / 60.0f);
    }
}
BENCHMARK(BM_HouseLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HouseFrame(benchmark::State& state) {
    Engine e(quietConfig());
    playHouse(e);
    int frame = 0;
    for (auto _ : state) {
        // A toast every two seconds keeps a slide, the machine and a settle under way.
        if (++frame % 120 == 0) tap(e, "/Toaster");
        else e.frame(1.0f / 60.0f);
    }
    int particles = 0;
    for (auto* ps : e.findObjectsOfType<ParticleSystem>()) particles += ps->particleCount();
    state.counters["particles"] = particles;  // shows the props really run
}
BENCHMARK(BM_HouseFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_HouseDrawFrameSoftware(benchmark::State& state) {
    Engine e(quietConfig());
    playHouse(e);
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
BENCHMARK(BM_HouseDrawFrameSoftware)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace playset

BENCHMARK_MAIN();
