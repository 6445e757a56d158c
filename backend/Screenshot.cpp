/*
 * Turns a frame into a PNG by two routes. One draws the engine afresh into a memory surface
 * through a software renderer and a temporary Drawer; the other copies back what an existing
 * renderer has already drawn. Both use 32-bit ARGB surfaces held by owning pointers, so early
 * returns free them, and both report failure through an optional string.
 */
#include "backend/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>

#include "backend/Draw.h"
#include "engine/Engine.h"

namespace playset::backend {

namespace {
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
// Returns false so that bool callers can report and leave in one statement; a null `error` drops
// the message.
bool fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}
}  // namespace

SDL_Surface* renderOffscreen(Engine& engine, std::string* error) {
    const int w = engine.screen().width, h = engine.screen().height;
    // Both limits are inclusive: 16384x16384 at 4 bytes a pixel is 1 GiB, which still fits a
    // signed 32-bit int.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        fail(error, "screen size " + std::to_string(w) + "x" + std::to_string(h) + " cannot be drawn");
        return nullptr;
    }
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        fail(error, std::string("cannot make a picture to draw into: ") + SDL_GetError());
        return nullptr;
    }
    {
        // This scope ends before the surface is released: the Drawer goes first, then the renderer
        // it draws with, while the surface they target is still alive.
        std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) {
            fail(error, std::string("cannot start the software renderer: ") + SDL_GetError());
            return nullptr;
        }
        Drawer drawer(renderer.get(), engine.assets().contentDir());
        drawer.draw(engine);
        // SDL may queue draw commands, so they are flushed to put the pixels in the surface.
        SDL_RenderFlush(renderer.get());
        // Drawing problems become log warnings; the picture is still returned.
        for (const auto& p : drawer.takeProblems()) engine.log().warning(p);
    }
    return surface.release();
}

bool writeScreenshot(Engine& engine, const std::filesystem::path& file, std::string* error) {
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(renderOffscreen(engine, error));
    // `error` was already filled by renderOffscreen.
    if (!surface) return false;
    if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
        return fail(error, "cannot write " + file.string() + ": " + SDL_GetError());
    return true;
}

bool writeRendererPng(SDL_Renderer* renderer, const std::filesystem::path& file, std::string* error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return fail(error, std::string("cannot read the window's size: ") + SDL_GetError());
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) return fail(error, std::string("cannot make a picture: ") + SDL_GetError());
    // SDL converts to the surface's format here, and the pitch gives the real row length in bytes.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, surface->pixels, surface->pitch) != 0)
        return fail(error, std::string("cannot read the window's pixels: ") + SDL_GetError());
    if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0)
        return fail(error, "cannot write " + file.string() + ": " + SDL_GetError());
    return true;
}

}  // namespace playset::backend
