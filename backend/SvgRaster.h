#pragma once
#include <SDL.h>

#include <string>

namespace playset::backend {

// SVG to pixels with SDL_image's rasterizer, safe to call from several threads at once.
//
// A large picture is cut into bands of whole pixel rows, each rasterized alone (the root's
// viewBox narrowed to the band) and put back together, so a big background can use several
// cores. The result is the same however many threads run.
struct SvgRoot {
    double x = 0, y = 0, width = 0, height = 0;  // viewBox (or 0 0 width height)
    std::size_t tagBegin = 0, tagEnd = 0;        // the root element's start tag, '<' to '>' inclusive
    bool ok = false;
    static SvgRoot parse(const std::string& svg);
};

// The whole picture at w x h pixels (aspect kept as SDL_image does).
SDL_Surface* rasterizeSvg(const std::string& svg, int w, int h);
// Rows [row0, row1) of the picture as it would be drawn at w x h pixels: a surface w wide and
// row1 - row0 high. Null when the root cannot be read.
SDL_Surface* rasterizeSvgRows(const std::string& svg, const SvgRoot& root, int w, int h, int row0, int row1);
// How many bands a picture of w x h pixels is cut into.
int svgBands(int w, int h);

}  // namespace playset::backend
