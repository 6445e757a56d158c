#pragma once
#include <filesystem>
#include <string>

struct SDL_Surface;

namespace playset {
class Engine;
}

namespace playset::backend {

// Draws the engine's current frame offscreen with SDL's software renderer, at engine.screen()
// size, and writes it as a PNG. The same build and the same inputs give the same pixels.
// On failure returns false and, when `error` is given, says what went wrong.
bool writeScreenshot(Engine& engine, const std::filesystem::path& file, std::string* error = nullptr);

// The same picture as an ARGB8888 surface the caller frees (SDL_FreeSurface); null on failure.
SDL_Surface* renderOffscreen(Engine& engine, std::string* error = nullptr);

}  // namespace playset::backend
