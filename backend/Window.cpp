/*
 * Opens an SDL window with the first kind of renderer that can be made for it, and reports its
 * size in points and in pixels. Window::open() fills a Window step by step, and on failure sets
 * the error text and lets the destructor release what was made so far. setDesktopHints() stands
 * apart from the class and comes before SDL starts.
 */
#include "backend/Window.h"

namespace playset::backend {

void setDesktopHints() {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
}

std::unique_ptr<Window> Window::open(const Settings& s, std::string* error) {
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = s.width, height = s.height;
    if (s.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Full screen is asked of the window manager; without one (a kiosk, a bare X server) the
        // window keeps its windowed place and size, so that place is the whole screen too.
        SDL_Rect bounds;
        // When the bounds cannot be read, the window keeps the centred position and the size from
        // the settings.
        if (SDL_GetDisplayBounds(0, &bounds) == 0) x = bounds.x, y = bounds.y, width = bounds.w, height = bounds.h;
    }
    w->window_ = SDL_CreateWindow(s.title.c_str(), x, y, width, height, flags);
    if (!w->window_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // Each weaker choice is tried only after the one before it failed: accelerated with vsync,
    // accelerated without, then software.
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        if (error) *error = std::string("cannot draw into the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(w->renderer_, &info) == 0) {
        // Read back from the renderer rather than assumed, since any of the three attempts may
        // have made it. If the query fails, vsync_ stays false and the name empty.
        w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        w->rendererName_ = info.name ? info.name : "";
    }
    SDL_SetWindowMinimumSize(w->window_, 240, 160);
    return w;
}

// The renderer goes before the window it draws into. Either may be null after an open() that
// failed halfway.
Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

void Window::fitViewport() { SDL_RenderSetViewport(renderer_, nullptr); }

void Window::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::pixelSize(int& w, int& h) const {
    // On a high-DPI screen at scale 2, a window 1200 points wide gives 2400 here. The fallback is
    // in points, which equals pixels only at scale 1.
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) SDL_GetWindowSize(window_, &w, &h);
}

}  // namespace playset::backend
