/*
 * Turns sprite files into SDL textures in two stages: rasterize() makes surfaces on worker threads
 * without the renderer, and adopt() uploads them and files the textures under path and scale step.
 * texture() looks in that map first, and a miss runs through prefetch(), rasterize(), adopt() and
 * upload(). A null entry stands for a picture that could not be made, so drawing it again costs
 * only a lookup. Density and the texture limit decide raster sizes, so rasters made ahead are
 * checked against both before they are uploaded. spritesOnScreen() trims a list of wanted sprites
 * before it is rasterized.
 */
#include "backend/SpriteCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "backend/Draw.h"
#include "backend/SvgRaster.h"
#include "engine/Engine.h"
#include "engine/render/Renderer.h"

namespace playset::backend {

namespace {
bool isSvg(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
}
}  // namespace

// Frees what adopt() did not take; adopt() nulls the pointer of each surface it hands to upload().
SpriteCache::Rasters::~Rasters() {
    for (Raster& r : items)
        if (r.surface) SDL_FreeSurface(r.surface);
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path spritesDir)
    : renderer_(renderer), dir_(std::move(spritesDir)) {
    SDL_RendererInfo info;
    // If the query fails, maxTexture_ keeps its default from the header.
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // The software renderer reports no limit; keep rasters to a sane size anyway.
        const int limit = std::min(info.max_texture_width > 0 ? info.max_texture_width : 8192,
                                   info.max_texture_height > 0 ? info.max_texture_height : 8192);
        maxTexture_ = std::min(limit, 8192);
    }
}

SpriteCache::~SpriteCache() {
    for (auto& [key, tex] : textures_)
        if (tex) SDL_DestroyTexture(tex);
}

// Textures handed out earlier for SVG art are destroyed here, so callers must look them up again
// after a change. The negated test also turns away NaN, and the tolerance is relative: at density
// 80, a change under 0.08 is ignored.
void SpriteCache::setDensity(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0.0f) || std::fabs(pixelsPerUnit - density_) < 1e-3f * density_) return;
    density_ = pixelsPerUnit;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Null SVG entries go too; failed_ still remembers the path, so prefetch() puts the null
        // back without reading the file.
        if (isSvg(std::get<0>(it->first))) {
            if (it->second) SDL_DestroyTexture(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Rounds the scale up to a power of two and returns its exponent: 1 gives 0, 1.5 gives 1, 3 gives
// 2, and 10 is held at 2. The small subtraction keeps 2.0001 at step 1 instead of jumping to 2.
int SpriteCache::scaleStep(float scale) {
    if (!(scale > 0.0f)) return 0;
    // Up only: a sprite drawn smaller than natural keeps the natural raster (sprites that grow
    // from a thin sliver would otherwise flip between rasters every frame).
    const int step = static_cast<int>(std::ceil(std::log2(scale) - 1e-3f));
    return std::clamp(step, 0, 2);
}

SpriteCache::Key SpriteCache::keyOf(const Sprite& sprite, float scale) {
    return Key{sprite.path, isSvg(sprite.path) ? scaleStep(scale) : 0};
}

// Must compute the same step as keyOf(), or lookups would miss stored textures. The view points
// into the sprite's path, so it must not outlive the sprite.
std::tuple<std::string_view, int> SpriteCache::viewOf(const Sprite& sprite, float scale) {
    return {std::string_view(sprite.path), isSvg(sprite.path) ? scaleStep(scale) : 0};
}

// Width 200 at 100 pixels per unit, density 80 and scale 1.5 (step 1) gives 200 * 0.8 * 2 = 320
// pixels. Subtracting 1e-3 before rounding up stops float noise from adding a pixel.
void SpriteCache::rasterSize(const Sprite& s, float density, int maxTexture, float scale, int& w, int& h) {
    const float f = density / (s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 100.0f) *
                    static_cast<float>(1 << scaleStep(scale));
    float fw = std::max(1.0f, std::ceil(s.width * f - 1e-3f));
    float fh = std::max(1.0f, std::ceil(s.height * f - 1e-3f));
    const float cap = static_cast<float>(maxTexture);
    if (fw > cap || fh > cap) {
        // One factor for both sides keeps the proportions: 16384 x 4096 under a cap of 8192
        // becomes 8192 x 2048.
        const float k = std::min(cap / fw, cap / fh);
        fw = std::max(1.0f, std::floor(fw * k));
        fh = std::max(1.0f, std::floor(fh * k));
    }
    w = static_cast<int>(fw);
    h = static_cast<int>(fh);
}

SpriteCache::Rasters SpriteCache::rasterize(const std::filesystem::path& dir, float density, int maxTexture,
                                            const Wanted& wanted, const std::set<Key>& skip) {
    // One job per picture, or per band of a large SVG.
    struct Item {
        Key key;
        bool svg = false;
        std::string bytes;
        SvgRoot root;
        int w = 0, h = 0;
        std::vector<SDL_Surface*> bands;
        std::string problem;
    };
    std::vector<Item> items;
    // Starting from `skip` lets one insert test drop both the caller's exclusions and duplicates
    // within `wanted`.
    std::set<Key> seen = skip;
    for (auto& [sprite, scale] : wanted) {
        if (!sprite) continue;
        const Key key = keyOf(*sprite, scale);
        if (!seen.insert(key).second) continue;
        Item it;
        it.key = key;
        it.svg = isSvg(sprite->path);
        try {
            it.bytes = readFileBytes(dir / sprite->path);
        } catch (const std::exception&) {
            it.problem = "cannot open the file";
        }
        if (it.svg) {
            // Passing the step's own power of two gives the same step back, so the size depends on
            // the key and not on which scale came first.
            rasterSize(*sprite, density, maxTexture, static_cast<float>(1 << std::get<1>(key)), it.w, it.h);
            it.root = SvgRoot::parse(it.bytes);
            it.bands.assign(static_cast<std::size_t>(it.root.ok ? svgBands(it.w, it.h) : 1), nullptr);
        } else {
            it.bands.assign(1, nullptr);
        }
        items.push_back(std::move(it));
    }

    // From here until the join, `items` must not grow or move: workers hold references into it,
    // and each job writes only its own band slot.
    std::vector<std::pair<std::size_t, int>> jobs;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].problem.empty())
            for (int b = 0; b < static_cast<int>(items[i].bands.size()); ++b) jobs.emplace_back(i, b);
    auto run = [&](std::size_t j) {
        Item& it = items[jobs[j].first];
        const int b = jobs[j].second;
        SDL_Surface*& out = it.bands[static_cast<std::size_t>(b)];
        if (!it.svg) {
            SDL_RWops* rw = SDL_RWFromConstMem(it.bytes.data(), static_cast<int>(it.bytes.size()));
            out = rw ? IMG_Load_RW(rw, 1) : nullptr;
        } else if (!it.root.ok) {
            out = rasterizeSvg(it.bytes, it.w, it.h);
        } else {
            const int n = static_cast<int>(it.bands.size());
            // Neighbouring bands share the same integer boundary, so no row is lost or doubled:
            // 1001 rows in 4 bands split at 250, 500 and 750.
            out = rasterizeSvgRows(it.bytes, it.root, it.w, it.h, it.h * b / n, it.h * (b + 1) / n);
        }
    };
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t threads = std::min<std::size_t>(jobs.size(), std::min(8u, hw));
    if (threads <= 1) {
        for (std::size_t j = 0; j < jobs.size(); ++j) run(j);
    } else {
        std::atomic<std::size_t> next{0};
        std::vector<std::thread> pool;
        for (std::size_t t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                // fetch_add gives each index to one thread, so a slow band does not hold up the
                // remaining jobs.
                for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) run(j);
            });
        for (auto& t : pool) t.join();
    }

    Rasters out;
    out.density = density;
    for (Item& it : items) {
        Raster r;
        r.key = it.key;
        r.problem = it.problem;
        // A single missing band fails the whole picture; the bands that did succeed are freed
        // below.
        bool complete = it.problem.empty();
        for (SDL_Surface* b : it.bands) complete = complete && b;
        if (complete && it.bands.size() == 1) {
            r.surface = it.bands[0];
            // The surface now belongs to the raster, so the cleanup loop must not see it.
            it.bands.clear();
        } else if (complete) {
            r.surface = SDL_CreateRGBSurfaceWithFormat(0, it.w, it.h, 32, SDL_PIXELFORMAT_RGBA32);
            const int n = static_cast<int>(it.bands.size());
            for (int b = 0; r.surface && b < n; ++b) {
                SDL_Surface* band = it.bands[static_cast<std::size_t>(b)];
                SDL_Rect at{0, it.h * b / n, it.w, band->h};
                // Copies the pixels with their alpha; blending onto the empty surface would alter
                // translucent edges.
                SDL_SetSurfaceBlendMode(band, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(band, nullptr, r.surface, &at);
            }
        }
        if (!r.surface && r.problem.empty()) r.problem = "not a picture SDL_image can read";
        for (SDL_Surface* b : it.bands)
            if (b) SDL_FreeSurface(b);
        out.items.push_back(std::move(r));
    }
    return out;
}

SDL_Texture* SpriteCache::texture(const Sprite& sprite, float scale) {
    if (auto it = textures_.find(viewOf(sprite, scale)); it != textures_.end()) return it->second;
    prefetch({{&sprite, scale}});
    // When adopt() stored nothing under this key, the subscript leaves a null there, so the next
    // call does not rasterize again.
    return textures_[keyOf(sprite, scale)];
}

void SpriteCache::prefetch(const Wanted& wanted) {
    Wanted missing;
    for (auto& w : wanted) {
        if (!w.first) continue;
        if (textures_.find(viewOf(*w.first, w.second)) != textures_.end()) continue;
        // Failure is kept per path, so one failed scale step rules out the others as well.
        if (failed_.count(w.first->path)) {
            textures_[keyOf(*w.first, w.second)] = nullptr;
            continue;
        }
        missing.push_back(w);
    }
    if (missing.empty()) return;
    adopt(rasterize(dir_, density_, maxTexture_, missing));
}

// Entries already in the map win, so texture pointers in use stay valid. Skipped surfaces remain
// in `rasters` and are freed by its destructor.
void SpriteCache::adopt(Rasters&& rasters) {
    const bool sameDensity = std::fabs(rasters.density - density_) < 1e-3f * density_;
    for (Raster& r : rasters.items) {
        const std::string& path = std::get<0>(r.key);
        if (textures_.count(r.key)) continue;
        if (isSvg(path) && !sameDensity) continue;  // made for another window size
        if (r.surface && (r.surface->w > maxTexture_ || r.surface->h > maxTexture_)) continue;
        textures_[r.key] = upload(path, r.surface, r.problem);
        r.surface = nullptr;  // upload freed it
    }
}

// Takes ownership of `surface`, which may be null, and frees it whether or not the texture is
// made. A path is reported only the first time it fails.
SDL_Texture* SpriteCache::upload(const std::string& path, SDL_Surface* surface, const std::string& problem) {
    SDL_Texture* tex = nullptr;
    std::string why = problem;
    if (surface) {
        tex = SDL_CreateTextureFromSurface(renderer_, surface);
        if (!tex) why = SDL_GetError();
        SDL_FreeSurface(surface);
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else if (failed_.insert(path).second) {
        problems_.push_back("cannot draw sprite " + (dir_ / path).string() + ": " + why);
    }
    return tex;
}

std::vector<std::string> SpriteCache::takeProblems() {
    std::vector<std::string> out;
    out.swap(problems_);
    return out;
}

std::size_t SpriteCache::textureBytes() const {
    std::size_t bytes = 0;
    for (auto& [key, tex] : textures_) {
        int w = 0, h = 0;
        if (tex && SDL_QueryTexture(tex, nullptr, nullptr, &w, &h) == 0) bytes += std::size_t(w) * h * 4;
    }
    return bytes;
}

SpriteCache::Wanted spritesOnScreen(const Engine& engine, SpriteCache::Wanted wanted) {
    const ScreenSize screen = engine.screen();
    const Projection pr = Projection::of(engine.mainCamera(), screen.width, screen.height);
    const float margin = 2.0f;  // pixels, for antialiased edges
    auto shown = [&](const Bounds& b) {
        const SDL_FPoint p = pr.world(b.min()), q = pr.world(b.max());
        // A point that cannot be projected counts as shown, so the picture is kept.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) || !std::isfinite(q.y)) return true;
        return std::max(p.x, q.x) >= -margin && std::min(p.x, q.x) <= static_cast<float>(screen.width) + margin &&
               std::max(p.y, q.y) >= -margin && std::min(p.y, q.y) <= static_cast<float>(screen.height) + margin;
    };
    // A picture is left out only when every use of it is a sprite renderer off the screen (each
    // sprite renderer is one entry of `wanted`; particles, lines and meshes are kept).
    std::map<const Sprite*, int> uses, hiddenUses;
    for (const auto& w : wanted) ++uses[w.first];
    for (Renderer* r : engine.sortedRenderers()) {
        auto* s = dynamic_cast<SpriteRenderer*>(r);
        if (s && s->sprite && !shown(s->bounds())) ++hiddenUses[s->sprite.get()];
    }
    // With three uses and two hidden renderers the picture stays; with three hidden, all its
    // entries go, whatever their scale.
    std::erase_if(wanted, [&](const auto& w) {
        auto it = hiddenUses.find(w.first);
        return it != hiddenUses.end() && it->second >= uses[w.first];
    });
    return wanted;
}

}  // namespace playset::backend
