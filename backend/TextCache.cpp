/*
 * Turns strings into white textures and hands the same texture back for as long as it keeps being
 * asked for. text() looks a string up under its font, size, wrap and alignment, and on a miss
 * renders it with a font taken from font(). Entries carry the frame they were last asked for, and
 * endFrame() moves that counter on and drops the stale ones, so it has to run once a frame. Fonts
 * stay open until the cache goes, and failures to open one wait in problems_ until takeProblems().
 */
#include "backend/TextCache.h"

#include <algorithm>

namespace playset::backend {

TextCache::TextCache(SDL_Renderer* renderer) : renderer_(renderer) {}

// The renderer must still exist here, because SDL_DestroyRenderer frees its textures itself and
// they may not be destroyed a second time.
TextCache::~TextCache() {
    for (auto& [k, e] : texts_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* TextCache::font(const std::string& path, int size) {
    const auto key = std::make_tuple(path, size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // Started with the first text drawn: a scene without any keeps FreeType out of memory.
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f && !reported_[path]) {
        reported_[path] = true;
        problems_.push_back("cannot open font " + path + ": " + TTF_GetError());
    }
    // A failed open is stored as null too, so the file is not tried again at this size. reported_
    // goes by path alone, so the same bad font at sizes 12 and 20 gives one message.
    fonts_[key] = f;
    return f;
}

int TextCache::lineHeight(const std::string& fontPath, int pixelSize) {
    TTF_Font* f = font(fontPath, std::max(1, pixelSize));
    return f ? TTF_FontLineSkip(f) : 0;
}

const TextCache::Entry& TextCache::text(const std::string& fontPath, int pixelSize, const std::string& s,
                                        int wrapWidth, int align) {
    if (s.empty()) return none_;
    // The values are clamped before the key is made, so sizes 0 and 1 share one entry, and align 7
    // is stored as 2.
    pixelSize = std::clamp(pixelSize, 1, 512);
    align = std::clamp(align, 0, 2);
    wrapWidth = std::max(0, wrapWidth);
    const auto view = std::make_tuple(std::string_view(fontPath), pixelSize, std::string_view(s), wrapWidth, align);
    if (auto it = texts_.find(view); it != texts_.end()) {
        it->second.lastUsed = frame_;
        return it->second;
    }
    const auto key = std::make_tuple(fontPath, pixelSize, s, wrapWidth, align);
    Entry e;
    e.lastUsed = frame_;
    if (TTF_Font* f = font(fontPath, pixelSize)) {
        const SDL_Color white{255, 255, 255, 255};
        // Alignment is a state of the font, which other texts share, so it is set again before
        // each rendering.
        TTF_SetFontWrappedAlign(f, align);
        SDL_Surface* surface = wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), white, wrapWidth)
                                             : TTF_RenderUTF8_Blended(f, s.c_str(), white);
        if (surface) {
            e.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            e.width = surface->w;
            e.height = surface->h;
            SDL_FreeSurface(surface);
            if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        }
    }
    // A failed rendering is kept as well, with a null texture, and is not retried while it stays
    // in use. Map nodes do not move, so the reference outlives later insertions, but endFrame()
    // may erase it.
    return texts_[key] = e;
}

void TextCache::endFrame() {
    ++frame_;
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text last asked for in frame 10 survives while frame_ is at most 100 and goes at 101,
        // where the difference is 91.
        if (frame_ - it->second.lastUsed > 90) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> TextCache::takeProblems() {
    std::vector<std::string> out;
    out.swap(problems_);
    return out;
}

}  // namespace playset::backend
