// The desktop rasterizes only what its first frame shows; the rest is rasterized when the camera
// first shows it. Drawn that way, every frame must be the frame drawn with everything made ahead.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "backend/BackendTestContent.h"
#include "backend/Draw.h"
#include "support/World.h"

namespace playset::test {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A drawer into a software target of the engine's screen size.
struct Target {
    explicit Target(Engine& e)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, e.screen().width, e.screen().height, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface.get())),
          drawer(std::make_unique<backend::Drawer>(renderer, e.assets().contentDir())) {}
    ~Target() {
        drawer.reset();
        SDL_DestroyRenderer(renderer);
    }
    Surface surface;
    SDL_Renderer* renderer;
    std::unique_ptr<backend::Drawer> drawer;
};

bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    return a->pitch == b->pitch && a->h == b->h &&
           std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h) == 0;
}

std::set<std::string> paths(const backend::SpriteCache::Wanted& wanted) {
    std::set<std::string> out;
    for (const auto& [sprite, scale] : wanted) out.insert(sprite->path);
    return out;
}

TEST(FirstFrameRasters, SpritesMadeWhenFirstShownDrawAsIfMadeAhead) {
    EngineConfig config;
    config.contentDir = backendTestContent();
    config.screen = ScreenSize{300, 200};
    // Straddling the left edge, turned into the top right corner, and off to the right: the dot,
    // drawn only once the camera has moved to it, and an arrow whose picture the sparks on the
    // screen use too.
    World w(R"({"name": "Lazy", "nodes": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 5}]},
        {"name": "Left", "position": [-7.9, 0, 0], "scale": 2,
         "components": [{"type": "SpriteRenderer", "sprite": "test/frame.svg", "color": [1, 0, 0, 1]}]},
        {"name": "Corner", "position": [8.2, 5.6, 0], "rotation": [0, 0, 45], "scale": 2,
         "components": [{"type": "SpriteRenderer", "sprite": "test/frame.svg"}]},
        {"name": "FarAway", "position": [12, 0, 0], "scale": 3,
         "components": [{"type": "SpriteRenderer", "sprite": "test/dot.svg"}]},
        {"name": "FarArrow", "position": [12, 3, 0],
         "components": [{"type": "SpriteRenderer", "sprite": "test/arrow.svg"}]},
        {"name": "Sparks", "position": [0, 0, 0], "components": [{"type": "ParticleSystem", "sprite": "test/arrow.svg",
         "looping": false, "duration": 1, "rateOverTime": 0, "bursts": [{"time": 0, "count": 8}],
         "startSpeedMin": 2, "startSpeedMax": 2, "startLifetimeMin": 5, "startLifetimeMax": 5,
         "startSizeMin": 0.5, "startSizeMax": 0.5, "spreadAngle": 360}]}
    ]})",
            config);
    w.frames(5);
    Engine& e = w.engine();
    const auto all = backend::spritesToDraw(e);
    const auto shown = backend::spritesOnScreen(e, all);
    EXPECT_EQ(paths(shown), (std::set<std::string>{"test/frame.svg", "test/arrow.svg"}));
    EXPECT_EQ(paths(all).count("test/dot.svg"), 1u);

    Target lazy(e), ahead(e);
    const auto dir = e.assets().contentDir() / "sprites";
    const float density = backend::worldDensity(e);
    for (Target* t : {&lazy, &ahead}) t->drawer->sprites().setDensity(density);
    lazy.drawer->sprites().adopt(backend::SpriteCache::rasterize(dir, density, 8192, shown));
    ahead.drawer->sprites().adopt(backend::SpriteCache::rasterize(dir, density, 8192, all));
    EXPECT_EQ(lazy.drawer->sprites().textureCount(), 2u);

    auto drawBoth = [&] {
        for (Target* t : {&lazy, &ahead}) {
            t->drawer->draw(e);
            SDL_RenderFlush(t->renderer);
        }
    };
    drawBoth();
    EXPECT_TRUE(samePixels(lazy.surface.get(), ahead.surface.get())) << "first frame";
    // The camera pans over to the dot: made on the frame that first shows it, drawn at once.
    w.node("/Main Camera")->setPosition(Vec3(9, 0, -10));
    drawBoth();
    EXPECT_EQ(lazy.drawer->sprites().textureCount(), 3u);
    EXPECT_TRUE(samePixels(lazy.surface.get(), ahead.surface.get())) << "after the pan";
    for (Target* t : {&lazy, &ahead}) EXPECT_TRUE(t->drawer->takeProblems().empty());
}

}  // namespace
}  // namespace playset::test
