#pragma once
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backend/SpriteCache.h"
#include "backend/TextCache.h"
#include "engine/core/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"

namespace playset {
class Engine;
class Camera;
class SpriteRenderer;
class Renderer;
class Component;
struct TypeInfo;
class SkinnedSpriteMesh;
class LineRenderer;
class Image;
class Text;
class Graphic;
struct Sprite;
}  // namespace playset

namespace playset::backend {

// World and screen space onto the render target: the camera's orthographic view into its
// viewport, engine screen pixels (origin bottom-left) into SDL's (origin top-left).
struct Projection {
    Vec4 viewport{0.0f};  // engine screen pixels: x, y, width, height
    Vec2 center{0.0f};    // camera position
    Vec2 half{1.0f};      // half the view in world units
    float screenHeight = 0.0f;

    static Projection of(const Camera* camera, int screenWidth, int screenHeight);
    // Screen pixels per world unit vertically.
    float density() const { return viewport.w / (2.0f * half.y); }
    SDL_FPoint world(const Vec3& p) const {
        const float sx = viewport.x + ((p.x - center.x) / half.x + 1.0f) * 0.5f * viewport.z;
        const float sy = viewport.y + ((p.y - center.y) / half.y + 1.0f) * 0.5f * viewport.w;
        return SDL_FPoint{sx, screenHeight - sy};
    }
    SDL_FPoint screen(float x, float y) const { return SDL_FPoint{x, screenHeight - y}; }
};

SDL_Color toSdlColor(const Color& c);

// The world's sprites a frame of this engine draws, with the scale each is drawn at: what to
// rasterize ahead of the first frame.
SpriteCache::Wanted spritesToDraw(const Engine& engine);
// Screen pixels per world unit through the main camera at the engine's screen size.
float worldDensity(const Engine& engine);

// Draws one frame of an engine into an SDL renderer whose output is engine.screen() pixels:
// the camera background, every renderer in sorted order, the UI layer, then the overlay pass.
class Drawer {
public:
    Drawer(SDL_Renderer* renderer, std::filesystem::path contentDir);
    ~Drawer();

    void draw(Engine& engine);

    struct Stats {
        int renderers = 0;   // drawn this frame
        int triangles = 0;
        int batches = 0;     // SDL_RenderGeometry calls
    };
    const Stats& stats() const { return stats_; }
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }
    // Problems met while drawing (unreadable art, missing fonts), each reported once.
    std::vector<std::string> takeProblems();

    // Pieces, public for the UI drawing and tests. Vertices are in SDL pixels.
    void quad(SDL_Texture* tex, const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c);
    void triangles(SDL_Texture* tex, const SDL_Vertex* v, int count, const int* indices, int indexCount);
    void flush();

private:
    void drawWorld(Engine& engine, const Projection& pr);
    void drawSprite(const SpriteRenderer& r, const Projection& pr);
    void drawSkinned(const SkinnedSpriteMesh& m, const Projection& pr);
    void drawLine(const LineRenderer& l, const Projection& pr);
    void drawParticles(const ParticleSystem& p, const Projection& pr);
    void drawUi(Engine& engine, const Projection& screen);
    void drawImage(const Image& image, const Projection& screen);
    void drawText(const Text& text, const Projection& screen);
    // A nine-slice grid of a sprite over an SDL-space rectangle, corners `border` pixels big.
    void slicedRect(SDL_Texture* tex, const Sprite& s, float x0, float y0, float x1, float y1, float borderScale,
                    SDL_Color c);
    SDL_Texture* dotTexture();
    SDL_Texture* scaledTexture(const Sprite& s, float pixelWidth);
    void drawOverlay(Engine& engine, const Projection& screen);
    float scaleOf(const Mat4& m, const Projection& pr) const;

    SDL_Renderer* renderer_;
    std::filesystem::path contentDir_;
    SpriteCache sprites_;
    TextCache texts_;
    Stats stats_;
    SDL_Texture* batchTexture_ = nullptr;
    SDL_FRect bounds_{0, 0, 0, 0};  // the render target; triangles reaching past it are cut to it
    bool software_ = false;         // SDL's software renderer: big triangles are split up
    bool copyRect(SDL_Texture* tex, const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c);
    void addTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth);
    SDL_Texture* dot_ = nullptr;
    std::string defaultFont_;
    bool spriteOffTarget(const SpriteRenderer& r, const Projection& pr) const;
    Vec4 worldView(const Projection& pr) const;
    struct Keyed {
        int layer;
        int order;
        unsigned long long sequence;
        RenderList::Candidate drawn;
    };
    // This frame's renderers and the pieces they are drawn from, kept from frame to frame so a
    // frame allocates nothing once they have grown.
    std::vector<RenderList::Candidate> candidates_;
    std::vector<Keyed> keyed_;
    SpriteCache::Wanted wanted_;
    std::vector<Vec3> points_;
    std::vector<Mat4> skin_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<ParticleSystem::Drawn> particles_;
    std::vector<Graphic*> graphics_;
    std::vector<SDL_Vertex> batch_;
    std::vector<int> batchIndices_;
};

}  // namespace playset::backend
