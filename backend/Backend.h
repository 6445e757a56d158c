#pragma once
// The SDL2 layer: window, drawing, sound and input. Nothing above backend/ includes SDL.
