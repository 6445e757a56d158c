// Drawing costs: rasterizing the factory's art for a 1200x800 window (what the first frame and a
// resize pay), and one frame of a screen full of sprites once the textures exist.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "backend/Draw.h"
#include "backend/SpriteCache.h"
#include "engine/Engine.h"

using namespace playset;

namespace {

std::vector<SpriteRef> factoryArt(Engine& e) {
    std::vector<SpriteRef> out;
    for (const auto& f : std::filesystem::directory_iterator(e.assets().contentDir() / "sprites/factory"))
        if (f.path().extension() == ".svg") out.push_back(e.assets().sprite("factory/" + f.path().filename().string()));
    return out;
}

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
        backend::SpriteCache cache(t.renderer, engine.assets().contentDir() / "sprites");
        cache.setDensity(80.0f);  // 800 px for the camera's 10 units
        std::vector<std::pair<const Sprite*, float>> wanted;
        for (auto& s : art) wanted.emplace_back(s.get(), 1.0f);
        cache.prefetch(wanted);
        bytes = cache.textureBytes();
    }
    state.counters["sprites"] = static_cast<double>(art.size());
    state.counters["textureMB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RasterizeFactoryArt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawFrameSoftware(benchmark::State& state) {
    Engine engine;
    Node* cam = engine.createNode("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    auto art = factoryArt(engine);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        Node* n = engine.createNode("s" + std::to_string(i));
        n->setPosition(Vec3(-7.0f + (i * 37 % 140) * 0.1f, -4.5f + (i * 53 % 90) * 0.1f, 0.0f));
        auto* r = n->addComponent<SpriteRenderer>();
        r->sprite = art[static_cast<std::size_t>(i) % art.size()];
        r->sortingOrder = i % 7;
    }
    engine.frame(1.0f / 60.0f);
    Target t(1200, 800);
    backend::Drawer drawer(t.renderer, engine.assets().contentDir());
    drawer.draw(engine);  // textures made outside the timing
    for (auto _ : state) {
        drawer.draw(engine);
        SDL_RenderFlush(t.renderer);
    }
    state.counters["triangles"] = drawer.stats().triangles;
    state.counters["batches"] = drawer.stats().batches;
}
BENCHMARK(BM_DrawFrameSoftware)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
