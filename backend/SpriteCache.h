#pragma once
#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string_view>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/content/Assets.h"

namespace playset {
class Engine;
}

namespace playset::backend {

// Textures for sprites, made for one SDL renderer. SVG art is rasterized at the size the screen
// needs (world density times a power-of-two step for scaled-up nodes) and made again when that
// density changes; PNG art is loaded once at its own size.
class SpriteCache {
public:
    using Wanted = std::vector<std::pair<const Sprite*, float>>;  // sprite, drawn scale
    using Key = std::tuple<std::string, int>;                      // path, scale step (0 for PNG)

    // Pixels made without a renderer (on any thread), to be turned into textures later.
    struct Raster {
        Key key;
        SDL_Surface* surface = nullptr;  // owned until adopted
        std::string problem;             // why there is no surface
    };
    struct Rasters {
        float density = 0.0f;
        std::vector<Raster> items;
        Rasters() = default;
        Rasters(Rasters&&) noexcept = default;
        Rasters& operator=(Rasters&&) noexcept = default;
        ~Rasters();
    };
    // Rasterizes the sprites of `wanted` at `density` pixels per world unit, on several threads.
    // Touches no renderer, so it may run while the window is still being opened.
    static Rasters rasterize(const std::filesystem::path& spritesDir, float density, int maxTexture,
                             const Wanted& wanted, const std::set<Key>& skip = {});

    SpriteCache(SDL_Renderer* renderer, std::filesystem::path spritesDir);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // Screen pixels per world unit. A change drops every SVG raster so the next draw is sharp.
    void setDensity(float pixelsPerUnit);
    float density() const { return density_; }
    int maxTexture() const { return maxTexture_; }

    // The texture of a sprite for a node drawn `scale` times its natural size (the larger axis).
    // Null when the file cannot be read or decoded; the problem is reported once.
    SDL_Texture* texture(const Sprite& sprite, float scale = 1.0f);
    // Makes the textures of many sprites at once, rasterizing on several threads (a scene's
    // first frame, or every SVG again after a resize).
    void prefetch(const Wanted& wanted);
    // Turns rasters made ahead into textures; those made for another density are dropped.
    void adopt(Rasters&& rasters);

    // The raster size an SVG gets at a density and scale step, capped to `maxTexture`.
    static void rasterSize(const Sprite& sprite, float density, int maxTexture, float scale, int& w, int& h);
    static Key keyOf(const Sprite& sprite, float scale);
    static std::tuple<std::string_view, int> viewOf(const Sprite& sprite, float scale);

    // Problems met since the last call (unreadable files), one line each.
    std::vector<std::string> takeProblems();

    std::size_t textureCount() const { return textures_.size(); }
    std::size_t textureBytes() const;

private:
    static int scaleStep(float scale);
    SDL_Texture* upload(const std::string& path, SDL_Surface* surface, const std::string& problem);

    SDL_Renderer* renderer_;
    std::filesystem::path dir_;
    float density_ = 80.0f;
    int maxTexture_ = 4096;
    // Looked up by a view of the path: a frame's lookups allocate nothing.
    // Looked up by a string_view key without building a string; spelled out because not every
    // standard library compares tuples of different element types.
    struct KeyLess {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            const std::string_view as = std::get<0>(a), bs = std::get<0>(b);
            return as != bs ? as < bs : std::get<1>(a) < std::get<1>(b);
        }
    };
    std::map<Key, SDL_Texture*, KeyLess> textures_;
    std::set<std::string> failed_;
    std::vector<std::string> problems_;
};

// Of `wanted` (the sprites a frame of `engine` draws), those whose sprite renderers the screen
// shows now (bounds against the main camera's view): what to rasterize before a first frame. The
// rest waits until the camera first shows it, when drawing rasterizes it before drawing it, so
// only what a child pans to takes memory. A picture anything shown uses is kept at every scale.
SpriteCache::Wanted spritesOnScreen(const Engine& engine, SpriteCache::Wanted wanted);

}  // namespace playset::backend
