#include "backend/Draw.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/render/Renderer.h"

namespace playset::backend {

SDL_Color toSdlColor(const Color& c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

Projection Projection::of(const Camera* camera, int screenWidth, int screenHeight) {
    Projection p;
    p.screenHeight = static_cast<float>(screenHeight);
    if (camera) {
        p.viewport = camera->viewport();
        p.half = Vec2(camera->orthographicSize * camera->effectiveAspect(), camera->orthographicSize);
        const Vec3 c = camera->node()->position();
        p.center = Vec2(c.x, c.y);
    } else {
        // No camera: the default view, so a scene without one still shows where things are.
        p.viewport = Vec4(0, 0, screenWidth, screenHeight);
        p.half = Vec2(5.0f * screenWidth / std::max(1, screenHeight), 5.0f);
    }
    if (!(p.half.x > 0.0f) || !(p.half.y > 0.0f)) p.half = Vec2(1.0f);
    return p;
}

Drawer::Drawer(SDL_Renderer* renderer, std::filesystem::path contentDir)
    : renderer_(renderer), contentDir_(std::move(contentDir)), sprites_(renderer, contentDir_ / "sprites"),
      texts_(renderer) {}

Drawer::~Drawer() = default;

std::vector<std::string> Drawer::takeProblems() {
    auto out = sprites_.takeProblems();
    for (auto& p : texts_.takeProblems()) out.push_back(std::move(p));
    return out;
}

void Drawer::flush() {
    if (!batch_.empty()) {
        SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()),
                           batchIndices_.data(), static_cast<int>(batchIndices_.size()));
        ++stats_.batches;
    }
    batch_.clear();
    batchIndices_.clear();
}

void Drawer::triangles(SDL_Texture* tex, const SDL_Vertex* v, int count, const int* indices, int indexCount) {
    if (tex != batchTexture_) {
        flush();
        batchTexture_ = tex;
    }
    const int base = static_cast<int>(batch_.size());
    batch_.insert(batch_.end(), v, v + count);
    for (int i = 0; i < indexCount; ++i) batchIndices_.push_back(base + indices[i]);
    stats_.triangles += indexCount / 3;
}

void Drawer::quad(SDL_Texture* tex, const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c) {
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{p[i], c, uv[i]};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    triangles(tex, v, 4, idx, 6);
}

float Drawer::scaleOf(const Mat4& m, const Projection&) const {
    return std::max(glm::length(Vec2(m[0])), glm::length(Vec2(m[1])));
}

void Drawer::drawSprite(const SpriteRenderer& r, const Projection& pr) {
    if (!r.sprite || r.sprite->width <= 0 || r.sprite->height <= 0) return;
    const Sprite& s = *r.sprite;
    const SDL_Color c = toSdlColor(r.color);
    if (c.a == 0) return;
    Mat4 m = r.node()->localToWorld();
    // A flip mirrors the picture about the pivot, like a negative scale that only drawing sees.
    if (r.flipX || r.flipY) m = m * glm::scale(Mat4(1.0f), Vec3(r.flipX ? -1.0f : 1.0f, r.flipY ? -1.0f : 1.0f, 1.0f));
    SDL_Texture* tex = sprites_.texture(s, scaleOf(m, pr));
    if (!tex) return;
    const Vec4 rect = r.localRect();
    auto at = [&](float x, float y) { return pr.world(Vec3(m * Vec4(x, y, 0.0f, 1.0f))); };
    ++stats_.renderers;

    const bool sliced = r.drawMode == DrawMode::Sliced && (s.border.x > 0 || s.border.y > 0 || s.border.z > 0 || s.border.w > 0);
    if (!sliced) {
        const SDL_FPoint p[4] = {at(rect.x, rect.y), at(rect.z, rect.y), at(rect.z, rect.w), at(rect.x, rect.w)};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        quad(tex, p, uv, c);
        return;
    }
    // Nine slices: the corners keep their size, edges stretch one way, the middle both. When the
    // draw size is smaller than two borders, the borders shrink together.
    const float ppu = s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 100.0f;
    const float w = rect.z - rect.x, h = rect.w - rect.y;
    float bl = s.border.x / ppu, bb = s.border.y / ppu, br = s.border.z / ppu, bt = s.border.w / ppu;
    if (bl + br > std::fabs(w) && bl + br > 0) {
        const float k = std::fabs(w) / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > std::fabs(h) && bb + bt > 0) {
        const float k = std::fabs(h) / (bb + bt);
        bb *= k;
        bt *= k;
    }
    const float xs[4] = {rect.x, rect.x + bl, rect.z - br, rect.z};
    const float ys[4] = {rect.y, rect.y + bb, rect.w - bt, rect.w};
    const float us[4] = {0.0f, s.border.x / s.width, 1.0f - s.border.z / s.width, 1.0f};
    const float vs[4] = {1.0f, 1.0f - s.border.y / s.height, s.border.w / s.height, 0.0f};
    SDL_Vertex v[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) v[j * 4 + i] = SDL_Vertex{at(xs[i], ys[j]), c, SDL_FPoint{us[i], vs[j]}};
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int a = j * 4 + i, b = a + 1, d = a + 4, e = a + 5;
            const int q[6] = {a, b, e, a, e, d};
            for (int k : q) idx[n++] = k;
        }
    triangles(tex, v, 16, idx, n);
}

void Drawer::drawWorld(Engine& engine, const Projection& pr) {
    const std::vector<Renderer*> renderers = engine.sortedRenderers();
    // Everything the frame needs is rasterized up front, on several threads when there is much.
    std::vector<std::pair<const Sprite*, float>> wanted;
    for (Renderer* r : renderers)
        if (auto* s = dynamic_cast<SpriteRenderer*>(r); s && s->sprite) {
            Mat4 m = s->node()->localToWorld();
            wanted.emplace_back(s->sprite.get(), scaleOf(m, pr));
        }
    sprites_.prefetch(wanted);
    for (Renderer* r : renderers) {
        if (auto* s = dynamic_cast<SpriteRenderer*>(r)) drawSprite(*s, pr);
    }
    flush();
}

void Drawer::drawUi(Engine&) {}

void Drawer::drawOverlay(Engine& engine, const Projection& pr) {
    for (const Overlay::Quad& q : engine.overlay().quads) {
        const SDL_Color c = toSdlColor(q.color);
        if (c.a == 0 || q.rect.z == 0 || q.rect.w == 0) continue;
        SDL_Texture* tex = nullptr;
        if (q.sprite) {
            const float natural = q.sprite->width * sprites_.density() / std::max(1.0f, q.sprite->pixelsPerUnit);
            tex = sprites_.texture(*q.sprite, natural > 0 ? std::fabs(q.rect.z) / natural : 1.0f);
            if (!tex) continue;
        }
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.z, y1 = q.rect.y + q.rect.w;
        const SDL_FPoint p[4] = {pr.screen(x0, y0), pr.screen(x1, y0), pr.screen(x1, y1), pr.screen(x0, y1)};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        quad(tex, p, uv, c);
    }
    flush();
}

void Drawer::draw(Engine& engine) {
    stats_ = Stats{};
    const int W = engine.screen().width, H = engine.screen().height;
    Camera* camera = engine.mainCamera();
    const Projection pr = Projection::of(camera, W, H);

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // The camera's rectangle; with a fixed aspect the rest of the window stays black.
    const SDL_Rect vp{static_cast<int>(std::lround(pr.viewport.x)),
                      static_cast<int>(std::lround(H - pr.viewport.y - pr.viewport.w)),
                      static_cast<int>(std::lround(pr.viewport.z)), static_cast<int>(std::lround(pr.viewport.w))};
    if (camera) {
        SDL_Color bg = toSdlColor(camera->backgroundColor);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(renderer_, &vp);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    sprites_.setDensity(pr.density());

    const bool letterboxed = vp.x > 0 || vp.y > 0 || vp.w < W || vp.h < H;
    if (letterboxed) SDL_RenderSetClipRect(renderer_, &vp);
    batchTexture_ = nullptr;
    drawWorld(engine, pr);
    if (letterboxed) SDL_RenderSetClipRect(renderer_, nullptr);
    drawUi(engine);
    flush();
    drawOverlay(engine, pr);
    texts_.endFrame();
}

}  // namespace playset::backend
