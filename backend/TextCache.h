#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace playset::backend {

// Text drawn with SDL_ttf into white textures (tinted when drawn). Fonts are opened per pixel
// size; texts not drawn for a while are dropped so changing labels do not pile up.
class TextCache {
public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        unsigned long long lastUsed = 0;
    };
    // `wrapWidth` > 0 wraps lines at that many pixels; `align` places wrapped lines (0 left,
    // 1 centre, 2 right). Null texture for empty text or a font that cannot be opened (reported
    // once).
    const Entry& text(const std::string& fontPath, int pixelSize, const std::string& text, int wrapWidth = 0,
                      int align = 0);
    // The line height of a font at a size, in pixels (0 when it cannot be opened).
    int lineHeight(const std::string& fontPath, int pixelSize);

    // Once a frame: forget texts not drawn in the last few frames.
    void endFrame();
    std::vector<std::string> takeProblems();
    std::size_t size() const { return texts_.size(); }

private:
    TTF_Font* font(const std::string& path, int size);
    SDL_Renderer* renderer_;
    std::map<std::tuple<std::string, int>, TTF_Font*> fonts_;
    // Looked up by views of the strings, so a text drawn again allocates nothing.
    std::map<std::tuple<std::string, int, std::string, int, int>, Entry, std::less<>> texts_;
    std::vector<std::string> problems_;
    std::map<std::string, bool> reported_;
    unsigned long long frame_ = 1;
    Entry none_;
};

}  // namespace playset::backend
