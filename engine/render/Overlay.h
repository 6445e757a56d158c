#pragma once
#include <vector>

#include "engine/content/Assets.h"

namespace playset {

// The screen overlay pass: textures drawn over the whole picture, after everything else.
class Overlay {
public:
    struct Quad {
        Vec4 rect;  // screen pixels: x, y (bottom-left), width, height
        SpriteRef sprite;  // none: a plain rectangle
        Color color;
    };
    void drawTexture(const Vec4& rect, SpriteRef sprite, const Color& color) { quads.push_back({rect, std::move(sprite), color}); }
    std::vector<Quad> quads;
};

}  // namespace playset
