#pragma once
#include <filesystem>
#include <string>

struct SDL_Surface;
struct SDL_Renderer;

namespace playset {
class Engine;
}

namespace playset::backend {

// Draws the engine's current frame offscreen with SDL's software renderer, at engine.screen()
// size, and writes it as a PNG. The same build and the same inputs give the same pixels.
// On failure returns false and, when `error` is given, says what went wrong.
bool writeScreenshot(Engine& engine, const std::filesystem::path& file, std::string* error = nullptr);

// What a renderer has drawn so far (call before presenting), as a PNG: the desktop game's own
// picture of its window.
bool writeRendererPng(SDL_Renderer* renderer, const std::filesystem::path& file, std::string* error = nullptr);

// The same picture as an ARGB8888 surface the caller frees (SDL_FreeSurface); null on failure.
SDL_Surface* renderOffscreen(Engine& engine, std::string* error = nullptr);

}  // namespace playset::backend
