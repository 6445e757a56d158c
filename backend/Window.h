#pragma once
#include <SDL.h>

#include <memory>
#include <string>

namespace playset::backend {

// The game window and its renderer: resizable, high-DPI aware, vsync where the driver has it
// (the software renderer otherwise).
class Window {
public:
    struct Settings {
        int width = 1200, height = 800;  // points
        bool fullscreen = false;
        std::string title = "Playset";
    };
    // Null with `error` set when there is no display or no renderer.
    static std::unique_ptr<Window> open(const Settings& settings, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdl() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool vsync() const { return vsync_; }
    const std::string& rendererName() const { return rendererName_; }
    void windowSize(int& w, int& h) const;  // points
    void pixelSize(int& w, int& h) const;   // drawable pixels
    // Draws into the whole of the drawable pixels (SDL keeps the viewport of the size it last
    // heard of, which misses a size reached before the renderer was made).
    void fitViewport();

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::string rendererName_;
};

// Hints that must be set before SDL starts: SDL makes no touches from the mouse (the input
// translator makes the left button a finger itself), the back button delivered as a key, linear
// filtering for scaled textures.
void setDesktopHints();

}  // namespace playset::backend
