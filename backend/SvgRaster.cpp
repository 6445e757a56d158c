/*
 * Rasterizes SVG text through SDL_image, either whole or as horizontal bands that can be made
 * separately and stacked. SvgRoot::parse() finds the root tag and the picture's own coordinates,
 * svgBands() picks the number of bands, and rasterizeSvgRows() rewrites the root tag so that its
 * viewBox covers just the rows asked for. A root that does not parse can only be drawn whole.
 */
#include "backend/SvgRaster.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "engine/content/Assets.h"

namespace playset::backend {

namespace {
// Passes over attributes of this name that do not start with a number and reads the first that
// does.
bool number(std::string_view tag, const char* name, double& out) {
    std::string_view value;
    for (std::size_t from = 0; svg::findAttribute(tag, name, from, value);) {
        const std::string_view digits = svg::leadingNumber(value, false);
        if (!digits.empty()) return svg::toNumber(digits, out);
    }
    return false;
}
}  // namespace

// `ok` stays false unless both a closed root tag and a positive size are found; width and height
// stand in for a missing viewBox, with the origin left at its default.
SvgRoot SvgRoot::parse(const std::string& text) {
    SvgRoot r;
    const auto begin = text.find("<svg");
    if (begin == std::string::npos) return r;
    const auto end = text.find('>', begin);
    if (end == std::string::npos) return r;
    r.tagBegin = begin;
    r.tagEnd = end + 1;
    const std::string_view tag = std::string_view(text).substr(begin, r.tagEnd - begin);
    double box[4];
    if (svg::viewBox(tag, true, box)) {
        r.x = box[0];
        r.y = box[1];
        r.width = box[2];
        r.height = box[3];
    } else if (!number(tag, "width", r.width) || !number(tag, "height", r.height)) {
        return r;
    }
    r.ok = r.width > 0 && r.height > 0;
    return r;
}

SDL_Surface* rasterizeSvg(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
}

// One band per 250000 pixels, from 1 to 8: 1000 x 1000 gives 4, and 500 x 400 gives 1.
int svgBands(int w, int h) {
    const long long area = static_cast<long long>(w) * h;
    return static_cast<int>(std::clamp<long long>(area / 250000, 1, 8));
}

SDL_Surface* rasterizeSvgRows(const std::string& svg, const SvgRoot& root, int w, int h, int row0, int row1) {
    if (!root.ok || w <= 0 || h <= 0 || row1 <= row0) return nullptr;
    const int rows = row1 - row0;
    // The band's part of the viewBox, in the picture's own units.
    const double unitsPerRow = root.height / h;
    // For a root 100 units high drawn at 400 rows, rows 100 to 200 cover 25 units starting 25
    // below the root's top.
    const double y0 = root.y + row0 * unitsPerRow, bandHeight = rows * unitsPerRow;
    std::string tag = svg.substr(root.tagBegin, root.tagEnd - root.tagBegin);
    // The band sets its own size: the root's sizing attributes go.
    for (const char* name : {"width", "height", "viewBox", "preserveAspectRatio"}) {
        std::string_view value;
        std::size_t from = 0, b = 0, e = 0;
        while (svg::findAttribute(tag, name, from, value, &b, &e)) {
            tag.erase(b, e - b);
            // The text after the erased attribute has moved down to `b`, so the search resumes
            // there.
            from = b;
        }
    }
    const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
    tag.erase(tag.size() - (selfClosing ? 2 : 1));
    char attrs[256];
    std::snprintf(attrs, sizeof attrs, " width=\"%d\" height=\"%d\" viewBox=\"%.9g %.9g %.9g %.9g\" preserveAspectRatio=\"none\"",
                  w, rows, root.x, y0, root.width, bandHeight);
    tag += attrs;
    tag += selfClosing ? "/>" : ">";
    const std::string band = svg.substr(0, root.tagBegin) + tag + svg.substr(root.tagEnd);
    SDL_Surface* s = rasterizeSvg(band, w, rows);
    if (!s) return nullptr;
    if (s->w == w && s->h == rows) return s;
    // Rounding gave a pixel more or less: put it onto exactly the size asked for.
    SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, w, rows, 32, s->format->format);
    if (exact) {
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(s, nullptr, exact, nullptr);
    }
    SDL_FreeSurface(s);
    return exact;
}

}  // namespace playset::backend
