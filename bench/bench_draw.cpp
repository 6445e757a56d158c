// Drawing costs: rasterizing the factory's art for a 1200x800 window (what the first frame and a
// resize pay), one frame of a screen full of sprites once the textures exist, and a frame of every
// kind of renderer with the heap allocations it makes (none should come per renderer).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "backend/Draw.h"
#include "backend/SpriteCache.h"
#include "engine/Engine.h"

using namespace playset;

// Every heap allocation of the program, counted (the figure is taken around draws only).
namespace {
// Atomic because allocations may come from several threads; relaxed order is enough as only the
// total matters. The constant initializer sets it before other static objects are constructed, and
// those may already allocate.
std::atomic<long long> gAllocations{0};
}
// The replacements pair malloc with free throughout; GCC cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the plain form, so an array allocation is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Directory order is unspecified, so which picture gets which index can differ between machines.
std::vector<SpriteRef> factoryArt(Engine& e) {
    std::vector<SpriteRef> out;
    for (const auto& f : std::filesystem::directory_iterator(e.assets().contentDir() / "sprites/factory"))
        if (f.path().extension() == ".svg") out.push_back(e.assets().sprite("factory/" + f.path().filename().string()));
    return out;
}

// A software renderer and the surface it draws into. The members are initialized in the order they
// are declared, so the surface must stay first. Anything that holds textures of this renderer is
// declared after the Target, and so is destroyed before it.
struct Target {
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    Target(int w, int h)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    ~Target() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void BM_RasterizeFactoryArt(benchmark::State& state) {
    Engine engine;
    auto art = factoryArt(engine);
    Target t(1200, 800);
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new cache for each pass, so no texture survives from the pass before; making and
        // destroying the cache is part of the time.
        backend::SpriteCache cache(t.renderer, engine.assets().contentDir() / "sprites");
        cache.setDensity(80.0f);  // 800 px for the camera's 10 units
        std::vector<std::pair<const Sprite*, float>> wanted;
        // The cache gets bare pointers; `art` keeps the sprites alive for the whole run.
        for (auto& s : art) wanted.emplace_back(s.get(), 1.0f);
        cache.prefetch(wanted);
        bytes = cache.textureBytes();
    }
    state.counters["sprites"] = static_cast<double>(art.size());
    state.counters["textureMB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RasterizeFactoryArt)->Unit(benchmark::kMillisecond)->UseRealTime();

// Redraws an unchanging scene: the engine advances one frame before the loop and none inside it,
// so only drawing is timed.
void BM_DrawFrameSoftware(benchmark::State& state) {
    Engine engine;
    Node* cam = engine.createNode("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    auto art = factoryArt(engine);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* n = engine.createNode("s" + std::to_string(i));
        // Scatters the sprites the same way in every run, x from -7.0 to 6.9 and y from -4.5 to
        // 4.4. For i = 4, 148 % 140 = 8 gives x = -6.2 and 212 % 90 = 32 gives y = -1.3. The
        // pattern repeats only after 1260 sprites, so 200 of them all have different places.
        n->setPosition(Vec3(-7.0f + (i * 37 % 140) * 0.1f, -4.5f + (i * 53 % 90) * 0.1f, 0.0f));
        auto* r = n->addComponent<SpriteRenderer>();
        // The art folder must hold at least one .svg, as the number found is the divisor.
        r->sprite = art[static_cast<std::size_t>(i) % art.size()];
        // Seven orders interleaved, so the order of creation is not the sorting order.
        r->sortingOrder = i % 7;
    }
    engine.frame(1.0f / 60.0f);
    Target t(1200, 800);
    backend::Drawer drawer(t.renderer, engine.assets().contentDir());
    drawer.draw(engine);  // textures made outside the timing
    for (auto _ : state) {
        drawer.draw(engine);
        // SDL queues draw commands; without the flush the software renderer could do its work
        // outside this pass.
        SDL_RenderFlush(t.renderer);
    }
    state.counters["triangles"] = drawer.stats().triangles;
    state.counters["batches"] = drawer.stats().batches;
}
BENCHMARK(BM_DrawFrameSoftware)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scene of `count` units, each a sprite, a skinned arm on a moving bone, a line, an emitter and
// a UI label with an image, all on screen and moving a little every frame.
json everyKindScene(int count) {
    // World nodes go straight into the scene's list, while labels and badges are gathered in `ui`
    // and become children of the one canvas at the end. Every name ends in the unit's number,
    // which lets arms and the benchmark find their own bone.
    json nodes = json::array();
    nodes.push_back({{"name", "Main Camera"}, {"tag", "MainCamera"}, {"position", {0, 0, -10}},
                     {"components", json::array({{{"type", "Camera"}}})}});
    json ui = json::array();
    for (int i = 0; i < count; ++i) {
        // A grid of 10 columns and 8 rows, which 80 units fill exactly; unit 80 would land on unit
        // 0 again. Unit 37 is in column 7, row 3, at x = 3.3 and y = -0.7.
        const float x = -6.5f + static_cast<float>(i % 10) * 1.4f, y = -4.0f + static_cast<float>(i / 10 % 8) * 1.1f;
        const std::string n = std::to_string(i);
        nodes.push_back({{"name", "Sprite" + n}, {"position", {x, y, 0}},
                         {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "factory/bee.svg"}}})}});
        nodes.push_back({{"name", "Bone" + n}, {"position", {x + 0.3f, y, 0}}});
        nodes.push_back({{"name", "Arm" + n}, {"position", {x + 0.3f, y, 0}}, {"scale", 0.5},
                         {"components", json::array({{{"type", "SkinnedSpriteMesh"}, {"sprite", "factory/bee.svg"},
                                                      {"bones", json::array({"/Bone" + n})}, {"sortingOrder", 1}}})}});
        nodes.push_back({{"name", "Line" + n},
                         {"components", json::array({{{"type", "LineRenderer"},
                                                      {"positions", {{x, y, 0}, {x + 0.5f, y + 0.3f, 0}, {x + 1.0f, y, 0}}},
                                                      {"sortingOrder", 2}}})}});
        nodes.push_back({{"name", "Sparks" + n}, {"position", {x, y + 0.4f, 0}},
                         {"components", json::array({{{"type", "ParticleSystem"}, {"rateOverTime", 20}, {"startSpeedMin", 0.5},
                                                      {"startSpeedMax", 0.5}, {"startSizeMin", 0.1}, {"startSizeMax", 0.1},
                                                      {"sortingOrder", 3}}})}});
        // The same grid in canvas units, 100 by 80 a cell, so labels of 90 by 40 do not overlap
        // each other. Unit 37 sits at 200, -60.
        ui.push_back({{"name", "Label" + n}, {"position", {-500 + (i % 10) * 100, -300 + (i / 10 % 8) * 80, 0}},
                      {"components", json::array({{{"type", "RectTransform"}, {"sizeDelta", {90, 40}}},
                                                  {{"type", "Text"}, {"text", "Label number " + n}, {"fontSize", 14}}})}});
        ui.push_back({{"name", "Badge" + n}, {"position", {-520 + (i % 10) * 100, -300 + (i / 10 % 8) * 80, 0}},
                      {"components", json::array({{{"type", "RectTransform"}, {"sizeDelta", {30, 30}}},
                                                  {{"type", "Image"}, {"sprite", "factory/bee.svg"}}})}});
    }
    nodes.push_back({{"name", "Canvas"}, {"components", json::array({{{"type", "Canvas"}}})}, {"children", ui}});
    return {{"name", "EveryKind"}, {"nodes", nodes}};
}

// Times the draw alone while the scene moves between draws, and counts the allocations made inside
// it. Bones are looked up once by name, before the loop, and turned through the kept pointers.
void BM_DrawEveryKindSoftware(benchmark::State& state) {
    Engine engine;
    const int count = static_cast<int>(state.range(0));
    engine.loadSceneFromJson(everyKindScene(count), "every-kind.json");
    std::vector<Node*> bones;
    for (int i = 0; i < count; ++i) bones.push_back(engine.find("Bone" + std::to_string(i)));
    Target t(1200, 800);
    backend::Drawer drawer(t.renderer, engine.assets().contentDir());
    int frame = 0;
    auto step = [&] {
        ++frame;
        // The angle runs from 0 to 39 degrees and starts over, so no two frames in a row show the
        // same pose.
        for (Node* b : bones) b->setLocalEulerAngles(Vec3(0, 0, static_cast<float>(frame % 40)));
        engine.frame(1.0f / 60.0f);
    };
    // Thirty frames are half a second, time for an emitter at 20 a second to send out about ten
    // particles.
    for (int i = 0; i < 30; ++i) {  // textures made and buffers grown outside the timing
        step();
        drawer.draw(engine);
    }
    long long allocations = 0, draws = 0;
    for (auto _ : state) {
        // Moving the bones and advancing the engine are left out of the time.
        state.PauseTiming();
        step();
        state.ResumeTiming();
        // Taken after step(), so the engine's own allocations in that frame are not charged to the
        // draw.
        const long long before = gAllocations.load(std::memory_order_relaxed);
        drawer.draw(engine);
        SDL_RenderFlush(t.renderer);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++draws;
    }
    state.counters["renderers"] = drawer.stats().renderers;
    // The average over all draws: 240 allocations in 120 draws give 2. The lower bound of 1 avoids
    // dividing by zero if the loop never ran.
    state.counters["allocsPerDraw"] = static_cast<double>(allocations) / static_cast<double>(std::max(1LL, draws));
}
// Two sizes, so that the allocation figures can be compared: a cost per renderer would grow about
// eightfold from 10 to 80 units, while a fixed cost stays level.
BENCHMARK(BM_DrawEveryKindSoftware)->Arg(10)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
