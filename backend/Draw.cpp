/*
 * Turns one frame of the engine into SDL calls: the world through the camera, then the UI, then
 * the overlay. draw() sets the target bounds and the sprite density first, since culling, clipping
 * and rasterizing depend on them. The drawing methods fetch textures from the sprite and text
 * caches and pass corners to quad() or triangles(), which gather geometry of one texture until
 * flush() sends it. SDL's software renderer takes a separate route through copyRect() and
 * addTriangle(). What is submitted later covers what came before, so anything that draws directly
 * or changes the clip has to come after a flush.
 */
#include "backend/Draw.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "engine/ui/UI.h"
#include "engine/ui/UIElements.h"

namespace playset::backend {

// Channels outside 0 to 1 are clamped before scaling, so bright tints cannot wrap round in a byte;
// 0.5 becomes 127.5 and rounds to 128.
SDL_Color toSdlColor(const Color& c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return SDL_Color{ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// `half` is half the visible world size and `center` the world point in the middle of the
// viewport; only the camera's x and y count.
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
        // Ten world units tall, with the width following the window: 800x600 gives a half size of
        // 6.67 by 5. The max keeps a window of zero height from dividing by zero.
        p.half = Vec2(5.0f * screenWidth / std::max(1, screenHeight), 5.0f);
    }
    // The negated comparisons catch NaN as well as zero and negative sizes. worldView() and the
    // density work with this extent, so it has to stay positive.
    if (!(p.half.x > 0.0f) || !(p.half.y > 0.0f)) p.half = Vec2(1.0f);
    return p;
}

namespace {
// The first two columns are where the local x and y axes land, so their lengths are the scale
// along each. A turn in the plane changes nothing, and a scale of 2 by 3 gives 3, enough detail
// for the larger direction.
float scaleOfMatrix(const Mat4& m) { return std::max(glm::length(Vec2(m[0])), glm::length(Vec2(m[1]))); }

// Notes a renderer's sprite and the scale to rasterize it at; one without a sprite adds nothing.
// Lines and particles use scale 1, the same value drawLine() and drawParticles() ask the cache
// for.
void addWanted(SpriteCache::Wanted& out, const Renderer* r) {
    if (auto* s = dynamic_cast<const SpriteRenderer*>(r); s && s->sprite)
        out.emplace_back(s->sprite.get(), scaleOfMatrix(s->node()->localToWorld()));
    else if (auto* m = dynamic_cast<const SkinnedSpriteMesh*>(r); m && m->sprite)
        out.emplace_back(m->sprite.get(), scaleOfMatrix(m->node()->localToWorld()));
    else if (auto* l = dynamic_cast<const LineRenderer*>(r); l && l->texture)
        out.emplace_back(l->texture.get(), 1.0f);
    else if (auto* p = dynamic_cast<const ParticleSystem*>(r); p && p->sprite)
        out.emplace_back(p->sprite.get(), 1.0f);
}

// The same for a renderer whose kind the list knows.
void addWanted(SpriteCache::Wanted& out, const RenderList::Candidate& c) {
    // The static casts rely on `kind` naming the renderer's real type, which spares the chain of
    // dynamic casts above.
    switch (c.kind) {
        case RenderList::Kind::Sprite:
            if (auto* s = static_cast<const SpriteRenderer*>(c.renderer); s->sprite)
                out.emplace_back(s->sprite.get(), scaleOfMatrix(s->node()->localToWorld()));
            break;
        case RenderList::Kind::Skinned:
            if (auto* m = static_cast<const SkinnedSpriteMesh*>(c.renderer); m->sprite)
                out.emplace_back(m->sprite.get(), scaleOfMatrix(m->node()->localToWorld()));
            break;
        case RenderList::Kind::Line:
            if (auto* l = static_cast<const LineRenderer*>(c.renderer); l->texture) out.emplace_back(l->texture.get(), 1.0f);
            break;
        case RenderList::Kind::Particles:
            if (auto* p = static_cast<const ParticleSystem*>(c.renderer); p->sprite) out.emplace_back(p->sprite.get(), 1.0f);
            break;
    }
}
}  // namespace

// Applies no off-target test, unlike drawWorld(), so sprites outside the view are listed too.
SpriteCache::Wanted spritesToDraw(const Engine& engine) {
    SpriteCache::Wanted out;
    for (Renderer* r : engine.sortedRenderers()) addWanted(out, r);
    return out;
}

// The same value draw() gives the sprite cache each frame, so a runner can set it before the first
// one.
float worldDensity(const Engine& engine) {
    return Projection::of(engine.mainCamera(), engine.screen().width, engine.screen().height).density();
}

// sprites_ is built from contentDir_, because the parameter has been moved from by then;
// contentDir_ must therefore stay declared before sprites_ in the class.
Drawer::Drawer(SDL_Renderer* renderer, std::filesystem::path contentDir)
    : renderer_(renderer), contentDir_(std::move(contentDir)), sprites_(renderer, contentDir_ / "sprites"),
      texts_(renderer) {
    SDL_RendererInfo info;
    // Decides between the two routes in quad(), triangles() and addTriangle(). If the query fails,
    // the renderer is treated as a hardware one.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

Drawer::~Drawer() {
    // Made on first use by dotTexture(), so it may be null. The renderer has to outlive the
    // Drawer, as destroying an SDL renderer frees its textures too.
    if (dot_) SDL_DestroyTexture(dot_);
}

// Particles without a sprite are soft round dots; one white texture, tinted per particle.
SDL_Texture* Drawer::dotTexture() {
    // Built once and kept. After a failure dot_ stays null, so the next call tries again, and
    // drawParticles() skips the system meanwhile.
    if (dot_) return dot_;
    constexpr int n = 64;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres mapped to -1 to 1 on both axes: the first column lies at -0.984 and
            // the last at 0.984, which keeps the dot symmetric.
            const float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The radius is 32 pixels, so (1 - d) * 32 is the distance to the rim in pixels: half
            // a pixel inside gives 0.5, a whole pixel or more is opaque.
            const float a = std::clamp((1.0f - d) * n * 0.5f, 0.0f, 1.0f);  // one pixel of antialiasing
            // The pitch is in bytes and may include padding, so rows are stepped by pitch / 4
            // pixels and not by n.
            px[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(std::lround(a * 255.0f)));
        }
    dot_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (dot_) {
        SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(dot_, SDL_ScaleModeLinear);
    }
    return dot_;
}

// A sprite's texture for drawing it `pixelWidth` screen pixels wide (UI images, the overlay).
SDL_Texture* Drawer::scaledTexture(const Sprite& s, float pixelWidth) {
    // The width in pixels the sprite would have at scale 1. With 200 art pixels at 100 per unit
    // and a density of 50 that is 100, so drawing it 150 wide asks for scale 1.5. The absolute
    // value serves mirrored overlay quads, whose width is negative.
    const float natural = s.width * sprites_.density() / std::max(1.0f, s.pixelsPerUnit);
    return sprites_.texture(s, natural > 0 ? std::fabs(pixelWidth) / natural : 1.0f);
}

std::vector<std::string> Drawer::takeProblems() {
    auto out = sprites_.takeProblems();
    for (auto& p : texts_.takeProblems()) out.push_back(std::move(p));
    return out;
}

// Sends the gathered triangles in one call and empties the batch. batchTexture_ is kept, so more
// geometry with the same texture starts a new batch without another flush.
void Drawer::flush() {
    if (!batch_.empty()) {
        SDL_RenderGeometry(renderer_, batchTexture_, batch_.data(), static_cast<int>(batch_.size()),
                           batchIndices_.data(), static_cast<int>(batchIndices_.size()));
        ++stats_.batches;
    }
    batch_.clear();
    batchIndices_.clear();
}

namespace {
// Blends position, colour and texture coordinates alike. The channel difference is taken in float
// because it can be negative: from 200 to 100 at 0.25 gives 175.
SDL_Vertex lerp(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    auto ch = [t](Uint8 x, Uint8 y) { return static_cast<Uint8>(std::lround(x + (float(y) - float(x)) * t)); };
    return SDL_Vertex{SDL_FPoint{a.position.x + (b.position.x - a.position.x) * t, a.position.y + (b.position.y - a.position.y) * t},
                      SDL_Color{ch(a.color.r, b.color.r), ch(a.color.g, b.color.g), ch(a.color.b, b.color.b), ch(a.color.a, b.color.a)},
                      SDL_FPoint{a.tex_coord.x + (b.tex_coord.x - a.tex_coord.x) * t, a.tex_coord.y + (b.tex_coord.y - a.tex_coord.y) * t}};
}

// A convex piece of a triangle cut by up to four edges: at most seven corners. Kept on the
// stack: the software path clips every triangle of every frame.
struct Piece {
    // push_back() checks no bound: the size relies on starting with three corners and gaining at
    // most one at each of the four cuts.
    SDL_Vertex v[8];
    int n = 0;
    std::size_t size() const { return static_cast<std::size_t>(n); }
    bool empty() const { return n == 0; }
    void clear() { n = 0; }
    void push_back(const SDL_Vertex& x) { v[n++] = x; }
    const SDL_Vertex& operator[](std::size_t i) const { return v[i]; }
    void swap(Piece& o) { std::swap(*this, o); }
};

// Cuts a triangle to a rectangle (Sutherland-Hodgman); the piece keeps the triangle's texture
// mapping exactly, since that mapping is linear across it.
Piece clipTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_FRect& r) {
    Piece poly, next;
    poly.push_back(a);
    poly.push_back(b);
    poly.push_back(c);
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        // Signed distance to the current edge (left, right, top, bottom), zero or positive on the
        // inner side.
        auto dist = [&](const SDL_Vertex& v) {
            switch (edge) {
                case 0: return v.position.x - r.x;
                case 1: return r.x + r.w - v.position.x;
                case 2: return v.position.y - r.y;
                default: return r.y + r.h - v.position.y;
            }
        };
        next.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const SDL_Vertex& p = poly[i];
            const SDL_Vertex& q = poly[(i + 1) % poly.size()];
            const float dp = dist(p), dq = dist(q);
            if (dp >= 0) next.push_back(p);
            // The two distances differ in sign here, so the divisor is not zero. With the left
            // edge at 0, p at -10 and q at 30, t is -10 / -40 = 0.25, and the new corner lands at
            // x = 0.
            if ((dp >= 0) != (dq >= 0)) next.push_back(lerp(p, q, dp / (dp - dq)));
        }
        poly.swap(next);
    }
    return poly;
}
}  // namespace

// Adds indexed triangles to the batch. A batch holds one texture, so a change of texture sends the
// previous one first; a null texture means plain vertex colours.
void Drawer::triangles(SDL_Texture* tex, const SDL_Vertex* v, int count, const int* indices, int indexCount) {
    if (tex != batchTexture_) {
        flush();
        batchTexture_ = tex;
    }
    // SDL's software renderer maps textures wrongly on triangles that reach far past the target
    // (a background wider than the screen), so whatever sticks out is cut off here.
    const float m = 1.0f;
    // One pixel of slack decides whether a triangle needs cutting; the cut itself is made at
    // bounds_ exactly.
    const float x0 = bounds_.x - m, y0 = bounds_.y - m, x1 = bounds_.x + bounds_.w + m, y1 = bounds_.y + bounds_.h + m;
    auto inside = [&](const SDL_Vertex& p) {
        return p.position.x >= x0 && p.position.x <= x1 && p.position.y >= y0 && p.position.y <= y1;
    };
    const bool clip = bounds_.w > 0 && bounds_.h > 0;
    // The caller's indices count from its own first vertex, so they are shifted by what the batch
    // already holds: with 4 vertices waiting, 0, 1, 2 become 4, 5, 6.
    const int base = static_cast<int>(batch_.size());
    batch_.insert(batch_.end(), v, v + count);
    for (int i = 0; i + 2 < indexCount; i += 3) {
        const int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
        // An index outside the given vertices drops its triangle only; the others are still drawn.
        if (ia < 0 || ib < 0 || ic < 0 || ia >= count || ib >= count || ic >= count) continue;
        const SDL_Vertex &a = v[ia], &b = v[ib], &c = v[ic];
        // With the software renderer even a triangle wholly inside takes the long way, because
        // addTriangle() is where it gets divided. Without bounds there is nothing to cut against.
        if (!clip || (inside(a) && inside(b) && inside(c) && !software_)) {
            batchIndices_.insert(batchIndices_.end(), {base + ia, base + ib, base + ic});
            ++stats_.triangles;
            continue;
        }
        const Piece piece = clipTriangle(a, b, c, bounds_);
        // The piece is convex, so a fan from its first corner fills it: five corners give three
        // triangles, and an empty piece gives none.
        for (int k = 1; k + 1 < static_cast<int>(piece.size()); ++k) addTriangle(piece[0], piece[k], piece[k + 1], 0);
    }
}

// The software renderer's texture mapping loses precision over big triangles (a full-screen
// background smears along its diagonal), so for it they are halved until small.
void Drawer::addTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int depth) {
    auto len2 = [](const SDL_Vertex& p, const SDL_Vertex& q) {
        const float dx = p.position.x - q.position.x, dy = p.position.y - q.position.y;
        return dx * dx + dy * dy;
    };
    // Squared lengths are enough for comparing and save the square roots.
    const float ab = len2(a, b), bc = len2(b, c), ca = len2(c, a);
    constexpr float kMaxEdge = 128.0f;
    // Splitting the longest edge keeps the halves from turning into slivers: a 500-pixel edge goes
    // to 250 and then 125, under the limit. The depth cap bounds one call to 4096 triangles,
    // however large the input.
    if (software_ && depth < 12 && std::max({ab, bc, ca}) > kMaxEdge * kMaxEdge) {
        if (ab >= bc && ab >= ca) {
            const SDL_Vertex m = lerp(a, b, 0.5f);
            addTriangle(a, m, c, depth + 1);
            addTriangle(m, b, c, depth + 1);
        } else if (bc >= ca) {
            const SDL_Vertex m = lerp(b, c, 0.5f);
            addTriangle(a, b, m, depth + 1);
            addTriangle(a, m, c, depth + 1);
        } else {
            const SDL_Vertex m = lerp(c, a, 0.5f);
            addTriangle(a, b, m, depth + 1);
            addTriangle(m, b, c, depth + 1);
        }
        return;
    }
    const int first = static_cast<int>(batch_.size());
    // Each triangle gets three vertices of its own, so pieces from clipping and halving need no
    // shared numbering.
    batch_.insert(batch_.end(), {a, b, c});
    batchIndices_.insert(batchIndices_.end(), {first, first + 1, first + 2});
    ++stats_.triangles;
}

// With the software renderer a quad that is a plain rectangle on screen (any size, mirrored, or
// turned in the screen plane) is copied as a rectangle: SDL copies those exactly and smoothly,
// where its triangle filler samples texels unevenly.
bool Drawer::copyRect(SDL_Texture* tex, const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c) {
    auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // The texture part must be an axis-aligned rectangle in the corner order 0-1 along u, 0-3 along v.
    if (!near(uv[0].y, uv[1].y) || !near(uv[2].y, uv[3].y) || !near(uv[0].x, uv[3].x) || !near(uv[1].x, uv[2].x)) return false;
    const float ex = p[1].x - p[0].x, ey = p[1].y - p[0].y;  // along u
    const float fx = p[3].x - p[0].x, fy = p[3].y - p[0].y;  // along v
    const float w = std::sqrt(ex * ex + ey * ey), h = std::sqrt(fx * fx + fy * fy);
    if (w < 1e-3f || h < 1e-3f) return true;  // nothing to see
    // The dot product is w * h times the cosine of the corner angle, so the limit is relative to
    // size and allows about 0.06 degrees off square.
    if (std::fabs(ex * fx + ey * fy) > 1e-3f * w * h) return false;                       // sheared
    if (!near(p[2].x, p[1].x + fx) || !near(p[2].y, p[1].y + fy)) return false;           // not a parallelogram
    // Turned so that u runs along the screen's x axis; a mirror shows as v turning the other way.
    double angle = std::atan2(ey, ex) * 180.0 / M_PI;
    const bool mirrored = (ex * fy - ey * fx) < 0;  // v should run down the screen (+y) after the turn
    const float cx = (p[0].x + p[2].x) * 0.5f, cy = (p[0].y + p[2].y) * 0.5f;
    // The rectangle before turning, placed round the quad's middle, because SDL turns about the
    // centre of dst when no other point is given.
    const SDL_FRect dst{cx - w * 0.5f, cy - h * 0.5f, w, h};
    int flip = SDL_FLIP_NONE;
    float u0 = uv[0].x, u1 = uv[1].x, v0 = uv[0].y, v1 = uv[3].y;
    if (u1 < u0) { std::swap(u0, u1); flip |= SDL_FLIP_HORIZONTAL; }
    if (v1 < v0) { std::swap(v0, v1); flip ^= SDL_FLIP_VERTICAL; }
    // A common sprite quad starts at its bottom left: v falls from 1 to 0, and the v side runs up
    // the screen, so it also counts as mirrored. The two toggles cancel and leave a plain copy.
    if (mirrored) flip ^= SDL_FLIP_VERTICAL;
    // The copy bypasses the batch, so triangles submitted earlier must reach the renderer first or
    // they would cover it.
    flush();
    batchTexture_ = nullptr;
    ++stats_.triangles;
    if (!tex) {
        // SDL_RenderFillRectF cannot turn a rectangle, so a solid quad is filled here only at
        // multiples of 90 degrees; other angles go back to the triangles.
        if (std::fabs(std::remainder(angle, 90.0)) > 1e-3) return false;
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        // At a quarter turn width and height trade places: a 40 by 10 quad round (100, 100) fills
        // from (95, 80), 10 wide and 40 tall.
        const bool sideways = std::fabs(std::remainder(angle, 180.0)) > 1e-3;
        const SDL_FRect r = sideways ? SDL_FRect{cx - h * 0.5f, cy - w * 0.5f, h, w} : dst;
        SDL_RenderFillRectF(renderer_, &r);
        return true;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    // Texture coordinates to whole texels: on a 256-texel width, u from 0.25 to 0.5 starts at 64
    // and takes 64. At least one texel is kept, so a very thin slice still has something to copy.
    const SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                       std::max(1, static_cast<int>(std::lround((u1 - u0) * tw))),
                       std::max(1, static_cast<int>(std::lround((v1 - v0) * th)))};
    // A copy has no vertex colours, so the tint is set on the texture itself and put back to
    // neutral afterwards for its next use.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    if (std::fabs(angle) < 1e-3 && flip == SDL_FLIP_NONE) SDL_RenderCopyF(renderer_, tex, &src, &dst);
    else SDL_RenderCopyExF(renderer_, tex, &src, &dst, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
    SDL_RenderFlush(renderer_);  // the modulation belongs to this copy only
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    return true;
}

// `p` and `uv` list the corners in the same order round the quad, so the two triangles share the
// diagonal from corner 0 to corner 2.
void Drawer::quad(SDL_Texture* tex, const SDL_FPoint p[4], const SDL_FPoint uv[4], SDL_Color c) {
    if (software_ && copyRect(tex, p, uv, c)) return;
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = SDL_Vertex{p[i], c, uv[i]};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    triangles(tex, v, 4, idx, 6);
}

// The projection plays no part: the camera's zoom reaches the sprite cache through setDensity() in
// draw().
float Drawer::scaleOf(const Mat4& m, const Projection&) const { return scaleOfMatrix(m); }

void Drawer::drawSprite(const SpriteRenderer& r, const Projection& pr) {
    // The slicing below divides by width and height, so an empty sprite has to be turned away
    // here.
    if (!r.sprite || r.sprite->width <= 0 || r.sprite->height <= 0) return;
    const Sprite& s = *r.sprite;
    const SDL_Color c = toSdlColor(r.color);
    // Checked before the cache is asked, so a fully transparent sprite costs no texture.
    if (c.a == 0) return;
    const Mat4 m = r.drawnMatrix();
    SDL_Texture* tex = sprites_.texture(s, scaleOf(m, pr));
    if (!tex) return;
    const Vec4 rect = r.localRect();
    auto at = [&](float x, float y) { return pr.world(Vec3(m * Vec4(x, y, 0.0f, 1.0f))); };
    ++stats_.renderers;

    // A sliced sprite without any border would be one stretched middle, so it is drawn as a simple
    // quad.
    const bool sliced = r.drawMode == DrawMode::Sliced && (s.border.x > 0 || s.border.y > 0 || s.border.z > 0 || s.border.w > 0);
    if (!sliced) {
        // Corners run from bottom left to bottom right, top right and top left. World y goes up
        // while texture rows go down, hence v = 1 along the bottom.
        const SDL_FPoint p[4] = {at(rect.x, rect.y), at(rect.z, rect.y), at(rect.z, rect.w), at(rect.x, rect.w)};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        quad(tex, p, uv, c);
        return;
    }
    // Nine slices: the corners keep their size, edges stretch one way, the middle both. When the
    // draw size is smaller than two borders, the borders shrink together.
    const float ppu = s.pixelsPerUnit > 0.0f ? s.pixelsPerUnit : 100.0f;
    const float w = rect.z - rect.x, h = rect.w - rect.y;
    // The border holds left, bottom, right and top in x, y, z and w, in art pixels; dividing by
    // pixels per unit gives local units, so 20 pixels at 100 per unit are 0.2.
    float bl = s.border.x / ppu, bb = s.border.y / ppu, br = s.border.z / ppu, bt = s.border.w / ppu;
    if (bl + br > std::fabs(w) && bl + br > 0) {
        // With borders of 0.2 on both sides and a width of 0.3, k is 0.75: each border becomes
        // 0.15 and the middle has no width left.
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
    // Texture cuts use the full borders even when the drawn ones have shrunk, so a corner's art is
    // squeezed and not cropped.
    const float us[4] = {0.0f, s.border.x / s.width, 1.0f - s.border.z / s.width, 1.0f};
    const float vs[4] = {1.0f, 1.0f - s.border.y / s.height, s.border.w / s.height, 0.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const SDL_FPoint p[4] = {at(xs[i], ys[j]), at(xs[i + 1], ys[j]), at(xs[i + 1], ys[j + 1]), at(xs[i], ys[j + 1])};
            const SDL_FPoint uv[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            quad(tex, p, uv, c);
        }
}

// Draws the mesh in its current pose: the corners come from the deformed points, the texture
// mapping from the undeformed vertices.
void Drawer::drawSkinned(const SkinnedSpriteMesh& m, const Projection& pr) {
    if (!m.sprite || m.indices.empty()) return;
    const SDL_Color c = toSdlColor(m.color);
    if (c.a == 0) return;
    SDL_Texture* tex = sprites_.texture(*m.sprite, scaleOf(m.node()->localToWorld(), pr));
    if (!tex) return;
    // points_, vertices_ and indices_ are working buffers that drawLine() refills too. That works
    // because triangles() copies what it needs into the batch before returning.
    m.deformedVertices(points_, skin_);
    // A vertex needs both a deformed point and a texture coordinate, so the shorter list sets the
    // count, and indices are checked against it.
    const std::size_t n = std::min(points_.size(), m.vertices.size());
    vertices_.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        vertices_[i] = SDL_Vertex{pr.world(points_[i]), c, SDL_FPoint{m.vertices[i].uv.x, 1.0f - m.vertices[i].uv.y}};
    indices_.clear();
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const int a = m.indices[i], b = m.indices[i + 1], d = m.indices[i + 2];
        if (a < 0 || b < 0 || d < 0 || a >= int(n) || b >= int(n) || d >= int(n)) continue;  // a broken mesh draws what it can
        indices_.insert(indices_.end(), {a, b, d});
    }
    ++stats_.renderers;
    triangles(tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(), static_cast<int>(indices_.size()));
}

void Drawer::drawLine(const LineRenderer& l, const Projection& pr) {
    std::vector<Vec3>& pts = points_;
    l.worldPositions(pts);
    if (pts.size() < 2) return;
    // Taken before a loop repeats its first point, so width and colour are spread over the real
    // points only.
    const std::size_t count = pts.size();
    if (l.loop) pts.push_back(pts.front());
    SDL_Texture* tex = nullptr;
    if (l.texture) {
        tex = sprites_.texture(*l.texture, 1.0f);
        // A line whose texture cannot be had is left out, while a line with no texture set is
        // drawn in its colours alone.
        if (!tex) return;
    }
    // A strip of quads; at each inner point the two sides meet on the bisector (mitre, capped
    // so a sharp turn does not shoot a spike out).
    const std::size_t n = pts.size();
    std::vector<SDL_Vertex>& v = vertices_;
    v.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // Progress goes by point number, not by length: five points get 0, 0.25, 0.5, 0.75 and 1
        // however far apart they are.
        const float t = count > 1 ? static_cast<float>(std::min(i, count - 1)) / static_cast<float>(count - 1) : 0.0f;
        // The closing point takes the first point's width and colour, so the ends of a loop match
        // at the seam.
        const float tt = (l.loop && i == n - 1) ? 0.0f : t;
        const Vec2 p(pts[i]);
        Vec2 dirIn(0.0f), dirOut(0.0f);
        if (i > 0) dirIn = Vec2(pts[i]) - Vec2(pts[i - 1]);
        if (i + 1 < n) dirOut = Vec2(pts[i + 1]) - Vec2(pts[i]);
        // The last entry of a loop repeats the first, so the point before the start is n - 2 and
        // the one after the end is 1. Both ends then get the same join.
        if (l.loop && i == 0) dirIn = Vec2(pts[0]) - Vec2(pts[n - 2]);
        if (l.loop && i == n - 1) dirOut = Vec2(pts[1]) - Vec2(pts[0]);
        auto unit = [](Vec2 d) { const float len = glm::length(d); return len > 1e-6f ? d / len : Vec2(0.0f); };
        dirIn = unit(dirIn);
        dirOut = unit(dirOut);
        Vec2 dir = unit(dirIn + dirOut);
        // On a full reversal the two directions cancel out, and repeated points have none at all;
        // a fallback direction keeps the strip's sides defined.
        if (dir == Vec2(0.0f)) dir = dirOut != Vec2(0.0f) ? dirOut : (dirIn != Vec2(0.0f) ? dirIn : Vec2(1.0f, 0.0f));
        Vec2 normal(-dir.y, dir.x);
        const Vec2 side = dirOut != Vec2(0.0f) ? dirOut : dirIn;
        // Both vectors are perpendicular to unit directions, so their dot product is the cosine of
        // half the turn.
        const float cosHalf = std::fabs(glm::dot(normal, Vec2(-side.y, side.x)));
        // A 90-degree turn widens the join by 1.41 to keep the strip's width even; the cap of 2 is
        // reached at a turn of 120 degrees.
        const float mitre = 1.0f / std::max(cosHalf, 0.5f);
        const float half = 0.5f * l.widthAt(tt) * mitre;
        const SDL_Color c = toSdlColor(l.colorAt(tt) * l.color);
        const float u = static_cast<float>(i) / static_cast<float>(n - 1);
        v.push_back(SDL_Vertex{pr.world(Vec3(p + normal * half, 0.0f)), c, SDL_FPoint{u, 0.0f}});
        v.push_back(SDL_Vertex{pr.world(Vec3(p - normal * half, 0.0f)), c, SDL_FPoint{u, 1.0f}});
    }
    std::vector<int>& idx = indices_;
    idx.clear();
    for (int i = 0; i + 1 < static_cast<int>(n); ++i) {
        // Point i owns vertices 2i and 2i + 1, one for each side. For i = 1 the segment's
        // triangles are 2, 3, 5 and 2, 5, 4.
        const int a = 2 * i;
        idx.insert(idx.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
    }
    ++stats_.renderers;
    triangles(tex, v.data(), static_cast<int>(v.size()), idx.data(), static_cast<int>(idx.size()));
}

void Drawer::drawParticles(const ParticleSystem& ps, const Projection& pr) {
    if (ps.particleCount() == 0) return;
    SDL_Texture* tex = ps.sprite ? sprites_.texture(*ps.sprite, 1.0f) : dotTexture();
    if (!tex) return;
    ++stats_.renderers;
    static const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // A sprite keeps its aspect: `size` is its larger side.
    Vec2 aspect(1.0f);
    if (ps.sprite && ps.sprite->width > 0 && ps.sprite->height > 0) {
        const float w = static_cast<float>(ps.sprite->width), h = static_cast<float>(ps.sprite->height);
        // A 200 by 100 sprite gives (1, 0.5), so a particle of size 2 is drawn 2 wide and 1 high.
        aspect = w > h ? Vec2(1.0f, h / w) : Vec2(w / h, 1.0f);
    }
    ps.drawnParticles(particles_);
    for (const ParticleSystem::Drawn& d : particles_) {
        const SDL_Color c = toSdlColor(d.color);
        if (c.a == 0 || d.size <= 0.0f) continue;
        const float r = glm::radians(d.rotation);
        // Half the quad's width and height as turned vectors; adding and subtracting them from the
        // centre gives the four corners.
        const Vec2 ax = Vec2(std::cos(r), std::sin(r)) * (0.5f * d.size * aspect.x);
        const Vec2 ay = Vec2(-std::sin(r), std::cos(r)) * (0.5f * d.size * aspect.y);
        const Vec2 o(d.position);
        const SDL_FPoint p[4] = {pr.world(Vec3(o - ax - ay, 0)), pr.world(Vec3(o + ax - ay, 0)),
                                 pr.world(Vec3(o + ax + ay, 0)), pr.world(Vec3(o - ax + ay, 0))};
        quad(tex, p, uv, c);
    }
}

// Is the sprite's drawn quad wholly outside the target? Only then may it be skipped: all four
// corners beyond one and the same edge.
bool Drawer::spriteOffTarget(const SpriteRenderer& r, const Projection& pr) const {
    // Uses the same matrix and rectangle as drawSprite(). If the two drifted apart, sprites still
    // in view could be dropped.
    const Mat4 m = r.drawnMatrix();
    const Vec4 rect = r.localRect();
    const Vec2 local[4] = {{rect.x, rect.y}, {rect.z, rect.y}, {rect.z, rect.w}, {rect.x, rect.w}};
    SDL_FPoint p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = pr.world(Vec3(m * Vec4(local[i], 0.0f, 1.0f)));
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y)) return false;  // let the drawing decide
    }
    const float m0 = 1.0f;  // a pixel of margin for antialiased edges
    const float x0 = bounds_.x - m0, y0 = bounds_.y - m0, x1 = bounds_.x + bounds_.w + m0, y1 = bounds_.y + bounds_.h + m0;
    auto all = [&](auto pred) { return pred(p[0]) && pred(p[1]) && pred(p[2]) && pred(p[3]); };
    // Corners beyond different edges keep the sprite, because a quad reaching from left of the
    // target to right of it may cover it all.
    return all([&](SDL_FPoint q) { return q.x < x0; }) || all([&](SDL_FPoint q) { return q.x > x1; }) ||
           all([&](SDL_FPoint q) { return q.y < y0; }) || all([&](SDL_FPoint q) { return q.y > y1; });
}

// The render target in world units through the camera, a few pixels wider all round: the list's
// boxes only pick the candidates, spriteOffTarget still judges each on screen.
Vec4 Drawer::worldView(const Projection& pr) const {
    const float inf = std::numeric_limits<float>::infinity();
    // The answer when no sensible view can be worked out: an endless box, so nothing is left out
    // by mistake.
    const Vec4 everywhere(-inf, -inf, inf, inf);
    if (!(pr.viewport.z > 0.0f) || !(pr.viewport.w > 0.0f)) return everywhere;
    const float ux = 2.0f * pr.half.x / pr.viewport.z, uy = 2.0f * pr.half.y / pr.viewport.w;  // world units a pixel
    auto wx = [&](float sx) { return pr.center.x + ((sx - pr.viewport.x) / pr.viewport.z * 2.0f - 1.0f) * pr.half.x; };
    auto wy = [&](float sy) { return pr.center.y + ((sy - pr.viewport.y) / pr.viewport.w * 2.0f - 1.0f) * pr.half.y; };
    // Four pixels, and room for rounding far from the origin.
    const float mx = 4.0f * ux + 1e-5f * (std::fabs(pr.center.x) + pr.half.x);
    const float my = 4.0f * uy + 1e-5f * (std::fabs(pr.center.y) + pr.half.y);
    const float top = pr.screenHeight - bounds_.y, bottom = pr.screenHeight - (bounds_.y + bounds_.h);  // SDL y runs down
    // Ordered as left, bottom, right, top. It covers the whole target, not just the camera's
    // rectangle; the clip in draw() cuts the rest.
    const Vec4 v(wx(bounds_.x) - mx, wy(bottom) - my, wx(bounds_.x + bounds_.w) + mx, wy(top) + my);
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w)) return everywhere;
    return v;
}

void Drawer::drawWorld(Engine& engine, const Projection& pr) {
    // The engine's list of what draws, sprites off the target left out before sorting, then the
    // drawing order: sorting layer, sorting order, creation sequence.
    candidates_.clear();
    RenderList::of(engine).collect(worldView(pr), candidates_);
    keyed_.clear();
    for (const RenderList::Candidate& c : candidates_) {
        Renderer* r = c.renderer;
        // Only sprites get the exact test on screen; the other kinds are drawn whenever the list
        // offers them.
        if (c.kind == RenderList::Kind::Sprite && spriteOffTarget(*static_cast<SpriteRenderer*>(r), pr)) continue;
        keyed_.push_back({engine.sortingLayerIndex(r->sortingLayerName), r->sortingOrder, r->creationSequence(), c});
    }
    // std::sort does not keep the order of equal entries, so without the sequence, renderers with
    // the same layer and order could swap places between frames.
    std::sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.sequence < b.sequence;
    });
    // Everything the frame needs is rasterized up front, on several threads when there is much.
    wanted_.clear();
    for (const Keyed& k : keyed_) addWanted(wanted_, k.drawn);
    sprites_.prefetch(wanted_);
    for (const Keyed& k : keyed_) {
        Renderer* r = k.drawn.renderer;
        switch (k.drawn.kind) {
            case RenderList::Kind::Sprite: drawSprite(*static_cast<SpriteRenderer*>(r), pr); break;
            case RenderList::Kind::Skinned: drawSkinned(*static_cast<SkinnedSpriteMesh*>(r), pr); break;
            case RenderList::Kind::Line: drawLine(*static_cast<LineRenderer*>(r), pr); break;
            case RenderList::Kind::Particles: drawParticles(*static_cast<ParticleSystem*>(r), pr); break;
        }
    }
    // Must happen before draw() lifts the camera's clip, or the last batch would spill into the
    // black bars.
    flush();
}

// The UI's version of the nine slices, in screen pixels with y running down; `k` turns border art
// pixels into screen pixels.
void Drawer::slicedRect(SDL_Texture* tex, const Sprite& s, float x0, float y0, float x1, float y1, float k, SDL_Color c) {
    // x0,y0 is the top-left in SDL pixels.
    float bl = s.border.x * k, bt = s.border.w * k, br = s.border.z * k, bb = s.border.y * k;
    const float w = x1 - x0, h = y1 - y0;
    // Borders of 20 with k = 2 want 80 pixels together; on a 60-pixel rectangle f is 0.75 and each
    // gets 30.
    if (bl + br > w && bl + br > 0) { const float f = w / (bl + br); bl *= f; br *= f; }
    if (bt + bb > h && bt + bb > 0) { const float f = h / (bt + bb); bt *= f; bb *= f; }
    const float xs[4] = {x0, x0 + bl, x1 - br, x1};
    const float ys[4] = {y0, y0 + bt, y1 - bb, y1};
    const float us[4] = {0.0f, s.border.x / s.width, 1.0f - s.border.z / s.width, 1.0f};
    // Rows run from the top here, so v rises from 0, the reverse of drawSprite().
    const float vs[4] = {0.0f, s.border.w / s.height, 1.0f - s.border.y / s.height, 1.0f};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const SDL_FPoint p[4] = {{xs[i], ys[j + 1]}, {xs[i + 1], ys[j + 1]}, {xs[i + 1], ys[j]}, {xs[i], ys[j]}};
            const SDL_FPoint uv[4] = {{us[i], vs[j + 1]}, {us[i + 1], vs[j + 1]}, {us[i + 1], vs[j]}, {us[i], vs[j]}};
            quad(tex, p, uv, c);
        }
}

void Drawer::drawImage(const Image& image, const Projection& scr) {
    const SDL_Color c = toSdlColor(image.drawColor());
    const Vec4 r = image.drawRect();
    if (c.a == 0 || r.z <= 0.0f || r.w <= 0.0f) return;
    // Stays null for an image without a sprite, which is then drawn as a plain coloured rectangle.
    SDL_Texture* tex = nullptr;
    if (image.sprite) {
        tex = scaledTexture(*image.sprite, r.z);
        if (!tex) return;
    }
    // The rectangle is x, y, width, height with y going up, so its top edge is r.y + r.w before
    // the conversion to SDL's downward y.
    const SDL_FPoint tl = scr.screen(r.x, r.y + r.w), br = scr.screen(r.x + r.z, r.y);
    ++stats_.renderers;
    const Sprite* s = image.sprite.get();
    if (s && image.type == ImageType::Sliced && (s->border.x > 0 || s->border.y > 0 || s->border.z > 0 || s->border.w > 0)) {
        // Borders are art pixels at 100 per unit, scaled with the canvas like everything on it.
        const Canvas* canvas = canvasOf(image.node());
        // With a canvas scale of 1.5 and 200 pixels per unit, k is 0.75, and a 20-pixel border
        // covers 15 screen pixels.
        const float k = (canvas ? canvas->scaleFactor() : 1.0f) * 100.0f / std::max(1.0f, s->pixelsPerUnit);
        slicedRect(tex, *s, tl.x, tl.y, br.x, br.y, k, c);
        return;
    }
    const SDL_FPoint p[4] = {{tl.x, br.y}, {br.x, br.y}, {br.x, tl.y}, {tl.x, tl.y}};
    static const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    quad(tex, p, uv, c);
}

void Drawer::drawText(const Text& text, const Projection& scr) {
    const SDL_Color c = toSdlColor(text.drawColor());
    const Vec4 r = text.screenRect();
    if (c.a == 0 || text.text.empty()) return;
    const int px = static_cast<int>(std::lround(text.screenFontSize()));
    if (px <= 0) return;
    // The nine alignments count along the rows from the upper left: 5 gives column 2 and row 1,
    // right-aligned in the middle.
    const int a = static_cast<int>(text.alignment);
    const int column = a % 3, row = a / 3;  // left/centre/right; upper/middle/lower
    // drawUi() fills defaultFont_ before it draws any text, so a text without a font still has a
    // path to use.
    const std::string& font = text.font ? text.font->path : defaultFont_;
    const TextCache::Entry& e = texts_.text(font, px, text.text, std::max(1, static_cast<int>(r.z)), column);
    if (!e.texture) return;
    const float w = static_cast<float>(e.width), h = static_cast<float>(e.height);
    // For a rectangle at x = 100 that is 200 wide and a text 80 wide, x is 100, 160 or 220.
    const float x = column == 0 ? r.x : column == 1 ? r.x + (r.z - w) * 0.5f : r.x + r.z - w;
    // Engine y goes up: "upper" hugs the top of the rectangle.
    const float top = row == 0 ? r.y + r.w : row == 1 ? r.y + (r.w + h) * 0.5f : r.y + h;
    const float xs = std::round(x), ys = std::round(scr.screenHeight - top);  // whole pixels keep glyphs crisp
    const SDL_FPoint p[4] = {{xs, ys + h}, {xs + w, ys + h}, {xs + w, ys}, {xs, ys}};
    static const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    ++stats_.renderers;
    quad(e.texture, p, uv, c);
}

void Drawer::drawUi(Engine& engine, const Projection& scr) {
    // Looked up once and remembered. When the content has no such font, the system path stands in
    // instead of the exception ending the frame.
    if (defaultFont_.empty()) {
        try {
            defaultFont_ = engine.assets().font("DejaVuSans.ttf")->path;
        } catch (const std::exception&) {
            defaultFont_ = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        }
    }
    engine.ui().graphicsInDrawOrder(graphics_);
    wanted_.clear();
    for (Graphic* g : graphics_)
        if (auto* image = dynamic_cast<Image*>(g); image && image->sprite) {
            const Sprite& s = *image->sprite;
            // Has to match the formula in scaledTexture(); otherwise the prefetch would prepare
            // one scale and drawImage() ask for another.
            const float natural = s.width * sprites_.density() / std::max(1.0f, s.pixelsPerUnit);
            wanted_.emplace_back(&s, natural > 0 ? image->drawRect().z / natural : 1.0f);
        }
    sprites_.prefetch(wanted_);
    for (Graphic* g : graphics_) {
        if (auto* image = dynamic_cast<Image*>(g)) drawImage(*image, scr);
        else if (auto* text = dynamic_cast<Text*>(g)) drawText(*text, scr);
    }
    flush();
}

void Drawer::drawOverlay(Engine& engine, const Projection& pr) {
    for (const Overlay::Quad& q : engine.overlay().quads) {
        const SDL_Color c = toSdlColor(q.color);
        // Only zero sizes are skipped: a negative width or height is allowed and mirrors the quad.
        if (c.a == 0 || q.rect.z == 0 || q.rect.w == 0) continue;
        SDL_Texture* tex = nullptr;
        if (q.sprite) {
            tex = scaledTexture(*q.sprite, q.rect.z);
            if (!tex) continue;
        }
        const float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.z, y1 = q.rect.y + q.rect.w;
        // Overlay rectangles are already in screen pixels with y going up, so they go through
        // screen() and not through the camera.
        const SDL_FPoint p[4] = {pr.screen(x0, y0), pr.screen(x1, y0), pr.screen(x1, y1), pr.screen(x0, y1)};
        const SDL_FPoint uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        quad(tex, p, uv, c);
    }
    flush();
}

void Drawer::draw(Engine& engine) {
    stats_ = Stats{};
    const int W = engine.screen().width, H = engine.screen().height;
    // Must be set before anything is drawn: triangles() cuts against it, and worldView() and
    // spriteOffTarget() cull by it.
    bounds_ = SDL_FRect{0, 0, static_cast<float>(W), static_cast<float>(H)};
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
    // Without a camera the target keeps the black it was cleared to.
    if (camera) {
        SDL_Color bg = toSdlColor(camera->backgroundColor);
        SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
        SDL_RenderFillRect(renderer_, &vp);
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Comes before drawWorld(), whose prefetch already rasterizes sprites at this density.
    sprites_.setDensity(pr.density());

    // The viewport leaves part of the window free. Only the world is held inside it; UI and
    // overlay may draw over the bars.
    const bool letterboxed = vp.x > 0 || vp.y > 0 || vp.w < W || vp.h < H;
    if (letterboxed) SDL_RenderSetClipRect(renderer_, &vp);
    batchTexture_ = nullptr;
    drawWorld(engine, pr);
    if (letterboxed) SDL_RenderSetClipRect(renderer_, nullptr);
    drawUi(engine, pr);
    drawOverlay(engine, pr);
    // Runs after the last flush, so no waiting batch still refers to a text texture.
    texts_.endFrame();
}

}  // namespace playset::backend
