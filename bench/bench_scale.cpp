// Costs as the scene grows: the sandbox with N extra toys lying still off screen (the sandbox's
// own toys stay the ones on screen). Prints every figure and the ratios the goals name, all
// measured in this one run:
//   engine frame of still toys, a pick and a drag frame, a software draw, load plus unload.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/Draw.h"
#include "engine/Engine.h"
#include "engine/render/Renderer.h"

using namespace playset;

namespace {

constexpr int kSandbox = 3;
constexpr float kDt = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

// Median of `rounds` timings of `reps` calls, in nanoseconds per call.
double medianNs(int rounds, int reps, const std::function<void()>& f) {
    std::vector<double> t;
    for (int r = 0; r < rounds; ++r) {
        const auto a = Clock::now();
        for (int i = 0; i < reps; ++i) f();
        t.push_back(std::chrono::duration<double, std::nano>(Clock::now() - a).count() / reps);
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

EngineConfig quietConfig() {
    EngineConfig c;
    c.audio = std::make_shared<RecordingAudioDevice>();
    c.platform = std::make_shared<RecordingPlatform>();
    return c;
}

// The sandbox plus `extra` toys in rows far to the right of the view, lying still.
std::unique_ptr<Engine> sandbox(int extra) {
    auto e = std::make_unique<Engine>(quietConfig());
    e->loadSceneNow(kSandbox);
    Node* toy = e->templateNode("sandbox_toy");
    for (int i = 0; i < extra; ++i)
        e->instantiate(toy, Vec3(60.0f + static_cast<float>(i % 200) * 1.5f, -3.0f + static_cast<float>(i / 200) * 1.5f, 0.0f),
                       Quat(1, 0, 0, 0));
    for (int i = 0; i < 130; ++i) e->frame(kDt);  // starts, the restore wait and settling are over
    return e;
}

int visibleRenderers(Engine& e) {
    Camera* cam = e.mainCamera();
    const Vec3 c = cam->node()->position();
    const float hy = cam->orthographicSize, hx = hy * cam->effectiveAspect();
    int n = 0;
    for (Renderer* r : e.sortedRenderers()) {
        const Bounds b = r->bounds();
        if (b.max().x >= c.x - hx && b.min().x <= c.x + hx && b.max().y >= c.y - hy && b.min().y <= c.y + hy) ++n;
    }
    return n;
}

// A toy the finger can reach: the duck on the shelf.
Vec2 duckOnScreen(Engine& e) {
    Node* duck = e.nodeAtPath("/Shelf/Spot2/Duck");
    return Vec2(e.mainCamera()->worldToScreen(duck->position()));
}

struct Figures {
    double frame = 0, pick = 0, drag = 0;
};

Figures engineFigures(int extra) {
    Figures f;
    auto e = sandbox(extra);
    f.frame = medianNs(9, 200, [&] { e->frame(kDt); });
    const Vec2 at = duckOnScreen(*e);
    // One pick: the finger goes down on the duck (the frame that picks it), then lifts.
    f.pick = medianNs(9, 20, [&] {
        e->inputDevice().touchDown(0, at);
        e->frame(kDt);
        e->inputDevice().touchUp(0);
        e->frame(kDt);
        for (int i = 0; i < 40; ++i) e->frame(kDt);  // the release wait and the settling tween
    });
    // A drag frame: the duck held under a finger that moves every frame.
    e->inputDevice().touchDown(0, at);
    e->frame(kDt);
    int k = 0;
    f.drag = medianNs(9, 100, [&] {
        e->inputDevice().touchMove(0, at + Vec2(static_cast<float>(k++ % 40), 0.0f));
        e->frame(kDt);
    });
    e->inputDevice().touchUp(0);
    e->frame(kDt);
    return f;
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

// A sandbox drawn in software at 1200x800, its art rasterized ahead of the timing.
struct DrawBench {
    std::unique_ptr<Engine> e;
    Target t{1200, 800};
    backend::Drawer drawer;
    int visible;
    explicit DrawBench(int extra)
        : e(sandbox(extra)), drawer(t.renderer, e->assets().contentDir()), visible(visibleRenderers(*e)) {
        drawer.draw(*e);
    }
    // Nanoseconds a draw over `reps` draws, each after an engine frame (not timed) as the game
    // draws: the drawing finds the scene as a frame leaves it, not untouched since the last draw.
    double round(int reps) {
        Clock::duration spent{};
        for (int i = 0; i < reps; ++i) {
            e->frame(kDt);
            const auto a = Clock::now();
            drawer.draw(*e);
            SDL_RenderFlush(t.renderer);
            spent += Clock::now() - a;
        }
        return std::chrono::duration<double, std::nano>(spent).count() / reps;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Both scenes timed in alternating rounds, so a busy machine weighs on both alike.
std::pair<double, double> drawFigures(DrawBench& a, DrawBench& b) {
    std::vector<double> ta, tb;
    for (int r = 0; r < 9; ++r) {
        ta.push_back(a.round(10));
        tb.push_back(b.round(10));
    }
    return {median(ta), median(tb)};
}

// A scene of `count` root nodes, each with a sprite and a box, loaded and then replaced.
double loadUnloadFigure(int count) {
    json nodes = json::array();
    for (int i = 0; i < count; ++i)
        nodes.push_back({{"name", "n" + std::to_string(i)},
                         {"position", {static_cast<float>(i % 100), static_cast<float>(i / 100), 0.0f}},
                         {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "sandbox/ball.svg"}},
                                                     {{"type", "BoxCollider2D"}, {"size", {0.5, 0.5}}}})}});
    const json scene = {{"name", "Many"}, {"nodes", nodes}};
    const json empty = {{"name", "Empty"}, {"nodes", json::array()}};
    Engine e(quietConfig());
    return medianNs(3, 1, [&] {
        e.loadSceneFromJson(scene, "many.json");
        e.frame(kDt);
        e.loadSceneFromJson(empty, "empty.json");
    });
}

void row(const char* what, double ns) { std::printf("  %-44s %12.2f us\n", what, ns / 1000.0); }

}  // namespace

int main(int argc, char** argv) {
    // `bench_scale frame N`: only frames of N extra toys, for a profiler.
    if (argc == 3 && std::string(argv[1]) == "frame") {
        auto e = sandbox(std::stoi(argv[2]));
        for (int i = 0; i < 1500; ++i) e->frame(kDt);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "draw") {
        DrawBench d(std::stoi(argv[2]));
        std::vector<double> t;
        for (int r = 0; r < 9; ++r) t.push_back(d.round(10));
        std::printf("%.2f ms\n", median(t) / 1e6);
        return 0;
    }
    // `bench_scale draw`: the draw figures alone.
    if (argc == 2 && std::string(argv[1]) == "draw") {
        DrawBench small(0), big(30000);
        const auto [dSmall, dBig] = drawFigures(small, big);
        std::printf("draw (software renderer, 1200x800)\n");
        std::printf("  only the sandbox (%d renderers on screen)  %10.2f us\n", small.visible, dSmall / 1000.0);
        std::printf("  +30000 off screen (%d on screen)          %10.2f us\n", big.visible, dBig / 1000.0);
        std::printf("  draw(30000)/draw(sandbox)            %6.2f   (goal <= 1.5)\n", dBig / dSmall);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "load") {
        std::printf("%.2f ms\n", loadUnloadFigure(std::stoi(argv[2])) / 1e6);
        return 0;
    }
    std::printf("Scale: the sandbox with N extra toys lying still off screen\n\n");
    const int counts[] = {0, 100, 1000, 3000, 10000, 30000};
    std::vector<Figures> fig;
    std::printf("engine (headless frame, a pick = down + up + 40 settling frames, a drag frame)\n");
    for (int n : counts) {
        fig.push_back(engineFigures(n));
        std::printf("  N=%-6d frame %10.2f us   pick %10.2f us   drag frame %10.2f us\n", n, fig.back().frame / 1000.0,
                    fig.back().pick / 1000.0, fig.back().drag / 1000.0);
    }
    const Figures& f0 = fig[0];
    const Figures& f100 = fig[1];
    const Figures& f3k = fig[3];
    const Figures& f10k = fig[4];
    const Figures& f30k = fig[5];
    std::printf("\n  frame(30000)/frame(3000)            %6.2f   (goal <= 12)\n", f30k.frame / f3k.frame);
    std::printf("  ns per still toy at 30000            %6.2f   (goal <= 5; (frame(30000)-frame(0))/30000)\n",
                (f30k.frame - f0.frame) / 30000.0);
    std::printf("  pick(10000)/pick(100)                %6.2f   (goal <= 2)\n", f10k.pick / f100.pick);
    std::printf("  drag(10000)/drag(100)                %6.2f   (goal <= 2)\n", f10k.drag / f100.drag);

    std::printf("\ndraw (software renderer, 1200x800)\n");
    DrawBench small(0), big(30000);
    const auto [dSmall, dBig] = drawFigures(small, big);
    std::printf("  only the sandbox (%d renderers on screen)  %10.2f us\n", small.visible, dSmall / 1000.0);
    std::printf("  +30000 off screen (%d on screen)          %10.2f us\n", big.visible, dBig / 1000.0);
    std::printf("  draw(30000)/draw(sandbox)            %6.2f   (goal <= 1.5)\n", dBig / dSmall);

    std::printf("\nload + first frame + unload of a scene of N root nodes (sprite + box each)\n");
    const double l3k = loadUnloadFigure(3000);
    const double l30k = loadUnloadFigure(30000);
    row("N=3000", l3k);
    row("N=30000", l30k);
    std::printf("  load(30000)/load(3000)               %6.2f   (goal <= 12)\n", l30k / l3k);
    return 0;
}
