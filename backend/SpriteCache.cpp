#include "backend/SpriteCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "backend/SvgRaster.h"

namespace playset::backend {

namespace {
bool isSvg(const std::string& path) {
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".svg") == 0;
}
}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::filesystem::path spritesDir)
    : renderer_(renderer), dir_(std::move(spritesDir)) {
    SDL_RendererInfo info;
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

void SpriteCache::setDensity(float pixelsPerUnit) {
    if (!(pixelsPerUnit > 0.0f) || std::fabs(pixelsPerUnit - density_) < 1e-3f * density_) return;
    density_ = pixelsPerUnit;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (isSvg(std::get<0>(it->first))) {
            if (it->second) SDL_DestroyTexture(it->second);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

int SpriteCache::scaleStep(float scale) {
    if (!(scale > 0.0f)) return 0;
    // Up only: a sprite drawn smaller than natural keeps the natural raster (sprites that grow
    // from a thin sliver would otherwise flip between rasters every frame).
    const int step = static_cast<int>(std::ceil(std::log2(scale) - 1e-3f));
    return std::clamp(step, 0, 2);
}

void SpriteCache::rasterSize(const Sprite& s, float scale, int& w, int& h) const {
    const float f = density_ / (s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 100.0f) *
                    static_cast<float>(1 << scaleStep(scale));
    float fw = std::max(1.0f, std::ceil(s.width * f - 1e-3f));
    float fh = std::max(1.0f, std::ceil(s.height * f - 1e-3f));
    const float cap = static_cast<float>(maxTexture_);
    if (fw > cap || fh > cap) {
        const float k = std::min(cap / fw, cap / fh);
        fw = std::max(1.0f, std::floor(fw * k));
        fh = std::max(1.0f, std::floor(fh * k));
    }
    w = static_cast<int>(fw);
    h = static_cast<int>(fh);
}

SpriteCache::Key SpriteCache::keyOf(const Sprite& sprite, float scale) const {
    return Key{sprite.path, isSvg(sprite.path) ? scaleStep(scale) : 0};
}

SDL_Texture* SpriteCache::texture(const Sprite& sprite, float scale) {
    const Key key = keyOf(sprite, scale);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    prefetch({{&sprite, scale}});
    return textures_[key];
}

void SpriteCache::prefetch(const std::vector<std::pair<const Sprite*, float>>& wanted) {
    // One job per missing texture, or per band of a large SVG.
    struct Item {
        const Sprite* sprite;
        Key key;
        std::string bytes;
        SvgRoot root;
        int w = 0, h = 0;
        std::vector<SDL_Surface*> bands;
        bool readFailed = false;
    };
    std::vector<Item> items;
    std::set<Key> seen;
    for (auto& [sprite, scale] : wanted) {
        if (!sprite) continue;
        const Key key = keyOf(*sprite, scale);
        if (textures_.count(key) || seen.count(key)) continue;
        seen.insert(key);
        if (failed_.count(sprite->path)) {
            textures_[key] = nullptr;
            continue;
        }
        Item it{sprite, key, {}, {}, 0, 0, {}, false};
        try {
            it.bytes = readFileBytes(dir_ / sprite->path);
        } catch (const std::exception&) {
            it.readFailed = true;
        }
        if (isSvg(sprite->path)) {
            rasterSize(*sprite, static_cast<float>(1 << std::get<1>(key)), it.w, it.h);
            it.root = SvgRoot::parse(it.bytes);
            it.bands.assign(static_cast<std::size_t>(it.root.ok ? svgBands(it.w, it.h) : 1), nullptr);
        } else {
            it.bands.assign(1, nullptr);
        }
        items.push_back(std::move(it));
    }
    if (items.empty()) return;

    std::vector<std::pair<std::size_t, int>> jobs;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!items[i].readFailed)
            for (int b = 0; b < static_cast<int>(items[i].bands.size()); ++b) jobs.emplace_back(i, b);
    auto run = [&](std::size_t j) {
        Item& it = items[jobs[j].first];
        const int b = jobs[j].second;
        SDL_Surface*& out = it.bands[static_cast<std::size_t>(b)];
        if (!isSvg(it.sprite->path)) {
            SDL_RWops* rw = SDL_RWFromConstMem(it.bytes.data(), static_cast<int>(it.bytes.size()));
            out = rw ? IMG_Load_RW(rw, 1) : nullptr;
        } else if (!it.root.ok) {
            out = rasterizeSvg(it.bytes, it.w, it.h);
        } else {
            const int n = static_cast<int>(it.bands.size());
            const int r0 = it.h * b / n, r1 = it.h * (b + 1) / n;
            out = rasterizeSvgRows(it.bytes, it.root, it.w, it.h, r0, r1);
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
                for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) run(j);
            });
        for (auto& t : pool) t.join();
    }

    // Textures are made on this thread: SDL renderers belong to the thread that made them.
    for (Item& it : items) {
        SDL_Surface* whole = nullptr;
        bool complete = !it.readFailed;
        for (SDL_Surface* b : it.bands) complete = complete && b;
        if (complete && it.bands.size() == 1) {
            whole = it.bands[0];
            it.bands.clear();
        } else if (complete) {
            whole = SDL_CreateRGBSurfaceWithFormat(0, it.w, it.h, 32, SDL_PIXELFORMAT_RGBA32);
            const int n = static_cast<int>(it.bands.size());
            for (int b = 0; whole && b < n; ++b) {
                SDL_Rect at{0, it.h * b / n, it.w, it.bands[static_cast<std::size_t>(b)]->h};
                SDL_SetSurfaceBlendMode(it.bands[static_cast<std::size_t>(b)], SDL_BLENDMODE_NONE);
                SDL_BlitSurface(it.bands[static_cast<std::size_t>(b)], nullptr, whole, &at);
            }
        }
        for (SDL_Surface* b : it.bands)
            if (b) SDL_FreeSurface(b);
        textures_[it.key] = upload(*it.sprite, whole, it.readFailed ? "cannot open the file" : nullptr);
    }
}

SDL_Texture* SpriteCache::upload(const Sprite& sprite, SDL_Surface* surface, const char* why) {
    SDL_Texture* tex = nullptr;
    if (surface) {
        tex = SDL_CreateTextureFromSurface(renderer_, surface);
        SDL_FreeSurface(surface);
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    } else {
        failed_.insert(sprite.path);
        problems_.push_back("cannot draw sprite " + (dir_ / sprite.path).string() + ": " +
                            (why ? why : surface ? SDL_GetError() : "not a picture SDL_image can read"));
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

}  // namespace playset::backend
