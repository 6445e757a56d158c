#include "backend/SpriteCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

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

SDL_Texture* SpriteCache::texture(const Sprite& sprite, float scale) {
    const bool svg = isSvg(sprite.path);
    const int step = svg ? scaleStep(scale) : 0;
    const Key key{sprite.path, step};
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    SDL_Texture* tex = failed_.count(sprite.path) ? nullptr : load(sprite, step);
    textures_[key] = tex;
    return tex;
}

SDL_Texture* SpriteCache::load(const Sprite& sprite, int step) {
    const std::filesystem::path file = dir_ / sprite.path;
    SDL_Surface* surface = nullptr;
    SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
    if (rw) {
        if (isSvg(sprite.path)) {
            int w = 0, h = 0;
            rasterSize(sprite, static_cast<float>(1 << step), w, h);
            surface = IMG_LoadSizedSVG_RW(rw, w, h);
        } else {
            surface = IMG_Load_RW(rw, 0);
        }
        SDL_RWclose(rw);
    }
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
        problems_.push_back("cannot draw sprite " + file.string() + ": " + SDL_GetError());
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
