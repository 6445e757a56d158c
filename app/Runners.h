#pragma once
#include "app/Options.h"

namespace playset {

// Headless: fixed 1/60 s frames as fast as the CPU allows; scripts, dumps, screenshots.
int runHeadless(const Options& options);
// The desktop game: a window, real time, touch and mouse.
int runDesktop(const Options& options);
#ifdef __EMSCRIPTEN__
// The browser page: the game on its canvas, frames from the browser; returns at once.
int runWeb(const Options& options);
#endif

}  // namespace playset
