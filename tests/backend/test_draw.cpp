// Drawing: a small scene rendered with the software renderer, compared with a committed picture,
// and the drawing rules checked pixel by pixel where a rule shows in one spot.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>

#include "backend/BackendTestContent.h"
#include "backend/Draw.h"
#include "backend/Screenshot.h"
#include "engine/ui/UIElements.h"
#include "support/World.h"

namespace playset::test {
namespace {

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

EngineConfig smallScreen(int w = 300, int h = 200) {
    EngineConfig c;
    c.contentDir = backendTestContent();
    c.screen = ScreenSize{w, h};
    return c;
}

SDL_Color pixel(SDL_Surface* s, int x, int yFromBottom) {
    const int y = s->h - 1 - yFromBottom;
    const Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
    SDL_Color c;
    SDL_GetRGBA(v, s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

// Pixel at a world point through the scene's camera.
SDL_Color pixelAt(World& w, SDL_Surface* s, Vec3 world) {
    const Vec2 p = w.screenOf(world);
    return pixel(s, static_cast<int>(p.x), static_cast<int>(p.y));
}

bool near(SDL_Color a, SDL_Color b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

std::string str(SDL_Color c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

Surface render(World& w) {
    std::string error;
    Surface s(backend::renderOffscreen(w.engine(), &error));
    EXPECT_TRUE(s) << error;
    return s;
}

// Compares with tests/golden/NAME.png; on a mismatch (or when the picture is missing) writes
// NAME.actual.png beside it for a person to look at. PLAYSET_UPDATE_GOLDEN=1 rewrites the golden.
void expectGolden(SDL_Surface* actual, const std::string& name) {
    const auto dir = std::filesystem::path(PLAYSET_TEST_DIR) / "golden";
    const auto golden = dir / (name + ".png"), fresh = dir / (name + ".actual.png");
    if (const char* u = std::getenv("PLAYSET_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        ASSERT_EQ(IMG_SavePNG(actual, golden.string().c_str()), 0) << SDL_GetError();
        return;
    }
    Surface loaded(IMG_Load(golden.string().c_str()));
    if (!loaded) {
        IMG_SavePNG(actual, fresh.string().c_str());
        FAIL() << "no golden picture " << golden << "; wrote " << fresh << " to look at";
    }
    Surface expected(SDL_ConvertSurfaceFormat(loaded.get(), actual->format->format, 0));
    ASSERT_TRUE(expected);
    ASSERT_EQ(expected->w, actual->w);
    ASSERT_EQ(expected->h, actual->h);
    // Small differences on antialiased edges are fine; a shape that moved or a wrong colour is not.
    int bad = 0, worst = 0;
    for (int y = 0; y < actual->h; ++y)
        for (int x = 0; x < actual->w; ++x) {
            const SDL_Color a = pixel(actual, x, y), e = pixel(expected.get(), x, y);
            const int d = std::max({std::abs(a.r - e.r), std::abs(a.g - e.g), std::abs(a.b - e.b), std::abs(a.a - e.a)});
            worst = std::max(worst, d);
            if (d > 10) ++bad;
        }
    const int allowed = actual->w * actual->h / 1000;
    if (bad > allowed) {
        IMG_SavePNG(actual, fresh.string().c_str());
        FAIL() << bad << " pixels differ from " << golden << " by more than 10 (worst " << worst << ", allowed "
               << allowed << "); the new picture is " << fresh;
    }
    std::filesystem::remove(fresh);
}

class DrawGolden : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>(fixture("backend_golden.json"), smallScreen());
        // The image's own "type" field shares its name with the component's type in scene files.
        world->node("/Canvas/Badge")->getComponent<Image>()->type = ImageType::Sliced;
        world->frames(10);  // the sparks fly apart a little
        // The overlay pass dims a strip along the lower right at half alpha.
        world->engine().overlay().drawTexture(Vec4(150, 0, 150, 50), nullptr, Color(0, 0, 0, 0.5f));
    }
    std::unique_ptr<World> world;
};

TEST_F(DrawGolden, MatchesCommittedPicture) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    expectGolden(s.get(), "backend_scene");
}

TEST_F(DrawGolden, SameInputsGiveIdenticalPixels) {
    Surface a = render(*world), b = render(*world);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->pitch, b->pitch);
    EXPECT_EQ(0, std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h));
}

TEST_F(DrawGolden, SortingLayerBeatsOrderAndLaterCreatedDrawsOnTop) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    struct Case {
        const char* what;
        Vec3 at;
        SDL_Color expected;
    } cases[] = {
        // Blue has the higher order but sits on a lower layer than Red.
        {"Red over Blue", {1.8f, 2.9f, 0}, {255, 0, 0, 255}},
        {"Green over Red", {2.6f, 2.4f, 0}, {0, 204, 0, 255}},
        // Same layer and order: the one created later is in front.
        {"Purple over Yellow", {6.0f, 2.9f, 0}, {153, 0, 204, 255}},
        {"Blue alone", {1.0f, 2.4f, 0}, {0, 0, 255, 255}},
        {"background", {0.0f, 4.5f, 0}, {140, 204, 242, 255}},
    };
    for (const Case& c : cases) {
        const SDL_Color got = pixelAt(*world, s.get(), c.at);
        EXPECT_TRUE(near(got, c.expected)) << c.what << ": got " << str(got) << ", expected " << str(c.expected);
    }
}

TEST_F(DrawGolden, HalfTransparentSpriteMixesWithWhatIsBehind) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    // Glass (white at half alpha) over Under (blue), above the dimmed overlay corner.
    const SDL_Color mixed = pixelAt(*world, s.get(), {3.8f, -1.1f, 0});
    EXPECT_TRUE(near(mixed, {128, 128, 255, 255})) << str(mixed);
    const SDL_Color glassAlone = pixelAt(*world, s.get(), {4.6f, -1.9f, 0});
    EXPECT_TRUE(near(glassAlone, {(140 + 255) / 2, (204 + 255) / 2, (242 + 255) / 2, 255})) << str(glassAlone);
}

TEST_F(DrawGolden, OverlayDimsItsRectangleOnly) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(pixel(s.get(), 290, 10), {70, 102, 121, 255})) << str(pixel(s.get(), 290, 10));
    EXPECT_TRUE(near(pixel(s.get(), 140, 10), {140, 204, 242, 255})) << str(pixel(s.get(), 140, 10));
}

// Columns of a row that are not background.
std::pair<int, int> extentOfRow(SDL_Surface* s, int y, int x0, int x1) {
    int lo = -1, hi = -1;
    for (int x = x0; x < x1; ++x)
        if (!near(pixel(s, x, y), {140, 204, 242, 255}, 20)) {
            if (lo < 0) lo = x;
            hi = x;
        }
    return {lo, hi};
}

TEST_F(DrawGolden, TurnAboutTheVerticalAxisForeshortens) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    // Both arrows are 2 units wide flat; turned 60 degrees about y the door shows cos 60 = half.
    const int y = static_cast<int>(world->screenOf({0, -1, 0}).y);
    const Vec2 flat = world->screenOf({0.5f, -1, 0}), door = world->screenOf({-2.5f, -1, 0});
    auto [f0, f1] = extentOfRow(s.get(), y, static_cast<int>(flat.x) - 30, static_cast<int>(flat.x) + 30);
    auto [d0, d1] = extentOfRow(s.get(), y, static_cast<int>(door.x) - 30, static_cast<int>(door.x) + 30);
    ASSERT_GT(f1, f0);
    ASSERT_GT(d1, d0);
    EXPECT_NEAR(static_cast<double>(d1 - d0) / (f1 - f0), 0.5, 0.08);
}

TEST_F(DrawGolden, FlipMirrorsAboutThePivot) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    // The arrow's dot is at its top left; flipped, at its top right.
    const SDL_Color flippedDot = pixelAt(*world, s.get(), {0.5f + 0.64f, -1 + 0.64f, 0});
    EXPECT_TRUE(near(flippedDot, {32, 64, 255, 255}, 20)) << str(flippedDot);
}

TEST_F(DrawGolden, SlicedSpriteKeepsItsFrameWidth) {
    Surface s = render(*world);
    ASSERT_TRUE(s);
    // The panel is 5 x 2.5 units; its frame stays 25 px of art = 0.25 units = 5 screen px.
    const Vec2 left = world->screenOf({-7.0f, 3.0f, 0});
    const int y = static_cast<int>(left.y);
    int firstLight = -1;
    for (int x = static_cast<int>(left.x); x < static_cast<int>(left.x) + 20; ++x)
        if (pixel(s.get(), x, y).r > 200) {
            firstLight = x;
            break;
        }
    EXPECT_NEAR(firstLight - left.x, 5.0, 1.5);
}

// Sprites off screen are left out of the frame; one that reaches in by a sliver, across any
// edge or only with the tip of a turned corner, is still drawn.
TEST(DrawCulling, SpritesStraddlingEveryEdgeAreDrawn) {
    World w(fixture("backend_cull.json"), smallScreen());
    w.frames(1);
    Surface s = render(w);
    ASSERT_TRUE(s);
    expectGolden(s.get(), "backend_cull");
    struct Case {
        const char* edge;
        Vec3 at;
        SDL_Color color;
    };
    const Case cases[] = {{"left", {-7.4f, 0, 0}, {255, 0, 0, 255}},  {"right", {7.4f, 1, 0}, {0, 204, 0, 255}},
                          {"top", {0, 4.9f, 0}, {0, 0, 255, 255}},    {"bottom", {2, -4.9f, 0}, {255, 255, 0, 255}}};
    for (const Case& c : cases) {
        const SDL_Color got = pixelAt(w, s.get(), c.at);
        EXPECT_TRUE(near(got, c.color)) << c.edge << ": " << str(got);
    }
    // The turned square's corner pokes into the top right: its dark frame, not the sky.
    const SDL_Color corner = pixel(s.get(), 298, 198);
    EXPECT_FALSE(near(corner, {140, 204, 242, 255}, 20)) << str(corner);
}

// The drawing keeps each sprite's box from frame to frame; whatever moves or resizes a sprite, or
// the view, brings it into the very next frame. Each case draws once (so the boxes exist), makes
// one change as play would, and draws again.
TEST(DrawCulling, ASpriteComesIntoViewWithTheChangeThatBringsIt) {
    const SDL_Color sky{140, 204, 242, 255};
    struct Case {
        const char* what;
        std::function<void(World&, const std::function<void()>& draw)> change;
        Vec3 at;  // a world point that shows it afterwards
        SDL_Color color;
    };
    auto sprite = [](World& w, const char* path) { return w.node(path)->getComponent<SpriteRenderer>(); };
    const Case cases[] = {
        {"moved in after standing still", [](World& w, auto&) { w.node("/Still")->setPosition({0, 0, 0}); },
         {0, 0, 0}, {0, 255, 255, 255}},
        {"carried in by its parent", [](World& w, auto&) { w.node("/Carrier")->setPosition({-3, 2, 0}); },
         {-3, 2, 0}, {255, 128, 0, 255}},
        {"moved while inactive, then activated",
         [](World& w, auto& draw) {
             w.node("/Sleeper")->setActive(false);
             draw();
             w.node("/Sleeper")->setPosition({3, -2, 0});
             draw();
             w.node("/Sleeper")->setActive(true);
         },
         {3, -2, 0}, {255, 0, 255, 255}},
        {"moved while disabled, then enabled",
         [&](World& w, auto& draw) {
             sprite(w, "/Sleeper")->setEnabled(false);
             draw();
             w.node("/Sleeper")->setPosition({3, -2, 0});
             draw();
             sprite(w, "/Sleeper")->setEnabled(true);
         },
         {3, -2, 0}, {255, 0, 255, 255}},
        {"given a bigger picture",
         [&](World& w, auto&) { sprite(w, "/Swapper")->sprite = w->assets().sprite("test/halves.png"); },
         {7.2f, 3, 0}, {255, 0, 0, 255}},
        {"scaled up", [](World& w, auto&) { w.node("/Scaled")->setLocalScale(Vec3(5.0f)); }, {7.2f, 1, 0}, {24, 0, 48, 255}},
        {"sliced and grown", [&](World& w, auto&) { sprite(w, "/Grower")->size = Vec2(7, 1); }, {7.2f, -3, 0}, {255, 255, 0, 255}},
        {"grown a little each frame",
         [&](World& w, auto& draw) {
             for (float width = 1.5f; width <= 7.0f; width += 0.5f) {
                 sprite(w, "/Grower")->size.x = width;
                 draw();
             }
         },
         {7.2f, -3, 0}, {255, 255, 0, 255}},
        {"switched to sliced at its draw size", [&](World& w, auto&) { sprite(w, "/Moder")->drawMode = DrawMode::Sliced; },
         {7.0f, 4.2f, 0}, {255, 255, 255, 255}},
        {"flipped about a pivot at its end", [&](World& w, auto&) { sprite(w, "/Mirror")->flipX = true; }, {6, -4, 0}, {0, 0, 255, 255}},
        {"reached by the camera", [](World& w, auto&) { w.engine().mainCamera()->node()->setPosition({30, 0, -10}); },
         {30, 0, 0}, {0, 255, 255, 255}},
        {"reached by a wider window", [](World& w, auto&) { w->screen() = ScreenSize{600, 200}; }, {12, -1, 0}, {0, 128, 128, 255}},
        // And the other way: what stops drawing is gone from the next frame.
        {"disabled", [&](World& w, auto&) { sprite(w, "/Shown")->setEnabled(false); }, {-5, 3, 0}, sky},
        {"destroyed", [](World& w, auto&) { w->destroy(w.node("/Shown")); }, {-5, 3, 0}, sky},
        {"moved away", [](World& w, auto&) { w.node("/Shown")->setPosition({-30, 3, 0}); }, {-5, 3, 0}, sky},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w(fixture("backend_cull_moves.json"), smallScreen());
        w.frames(1);
        auto draw = [&] { render(w); };
        auto shown = [&](const Surface& s) {
            const Vec2 p = w.screenOf(c.at);
            const bool on = p.x >= 0 && p.y >= 0 && p.x < s->w && p.y < s->h;
            return on ? std::optional<SDL_Color>(pixel(s.get(), static_cast<int>(p.x), static_cast<int>(p.y))) : std::nullopt;
        };
        Surface before = render(w);
        ASSERT_TRUE(before);
        if (auto b = shown(before)) {
            EXPECT_FALSE(near(*b, c.color)) << "already there before the change: " << str(*b);
        }
        c.change(w, draw);
        w.frames(1);
        Surface after = render(w);
        ASSERT_TRUE(after);
        const auto got = shown(after);
        ASSERT_TRUE(got) << "the point is off the screen";
        EXPECT_TRUE(near(*got, c.color)) << str(*got) << ", expected " << str(c.color);
    }
}

// Equal sorting keys: the one created later is in front, however the two moved or were filed.
TEST(DrawOrder, EqualKeysKeepCreationOrderWhateverMoved) {
    World w(fixture("backend_golden.json"), smallScreen());
    w.frames(1);
    render(w);
    // Yellow (created first) is moved onto Purple and Purple away and back, so Purple is filed again
    // after Yellow; both stay on Drag_Layer with order 0.
    w.node("/Purple")->setPosition({-30, 0, 0});
    render(w);
    w.node("/Purple")->setPosition({0, 0, 0});
    render(w);
    w.node("/Yellow")->setPosition({0.8f, 0.8f, 0});
    w.frames(1);
    Surface s = render(w);
    ASSERT_TRUE(s);
    // Where Yellow's dark frame lies under Purple's middle, Purple shows; Yellow's middle beyond it.
    EXPECT_TRUE(near(pixelAt(w, s.get(), {0.2f, 0.2f, 0}), {153, 0, 204, 255})) << str(pixelAt(w, s.get(), {0.2f, 0.2f, 0}));
    EXPECT_TRUE(near(pixelAt(w, s.get(), {1.0f, 1.0f, 0}), {255, 255, 0, 255})) << str(pixelAt(w, s.get(), {1.0f, 1.0f, 0}));
}

TEST(DrawLetterbox, FixedAspectLeavesBlackBars) {
    World w(fixture("backend_golden.json"), smallScreen(400, 200));
    w.engine().mainCamera()->aspect = 1.5f;  // 300 x 200 in the middle of 400 x 200
    w.frames(1);
    Surface s = render(w);
    ASSERT_TRUE(s);
    EXPECT_TRUE(near(pixel(s.get(), 20, 100), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(s.get(), 380, 100), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(s.get(), 200, 190), {140, 204, 242, 255}));
    // A sprite reaching past the camera's rectangle is cut at its edge.
    w.node("/Purple")->setPosition({7.4f, 3.0f, 0});
    Surface t = render(w);
    EXPECT_TRUE(near(pixel(t.get(), 352, 160), {0, 0, 0, 255})) << str(pixel(t.get(), 352, 160));
}

TEST(DrawScreenshot, WritesAPngOfTheScreenSize) {
    World w(fixture("backend_golden.json"), smallScreen(240, 160));
    w.frames(1);
    const auto file = std::filesystem::temp_directory_path() / ("playset-backend-shot-" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(backend::writeScreenshot(w.engine(), file, &error)) << error;
    Surface back(IMG_Load(file.string().c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->w, 240);
    EXPECT_EQ(back->h, 160);
    std::filesystem::remove(file);
}

TEST(DrawScreenshot, UnwritablePathIsAnErrorNamingIt) {
    World w(fixture("backend_golden.json"), smallScreen(64, 64));
    w.frames(1);
    std::string error;
    EXPECT_FALSE(backend::writeScreenshot(w.engine(), "/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

TEST(DrawSprites, MissingArtIsReportedOnceAndTheRestStillDraws) {
    World w(fixture("backend_golden.json"), smallScreen());
    w.frames(1);
    auto broken = std::make_shared<Sprite>(*w.node("/Red")->getComponent<SpriteRenderer>()->sprite);
    broken->path = "test/gone.svg";
    w.node("/Red")->getComponent<SpriteRenderer>()->sprite = broken;
    Surface s = render(w);
    ASSERT_TRUE(s);
    int reports = 0;
    for (const auto& line : w.engine().log().lines())
        if (line.find("test/gone.svg") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(near(pixelAt(w, s.get(), {1.4f, 2.6f, 0}), {0, 0, 255, 255}));  // Blue shows through
}

}  // namespace
}  // namespace playset::test

namespace playset::test {
namespace {

TEST(DrawSkinnedMesh, FollowsItsBone) {
    const std::string scene = R"({"name": "Arm", "nodes": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Bone", "position": [0, 0, 0]},
      {"name": "Arm", "scale": 2, "components": [{"type": "SkinnedSpriteMesh", "sprite": "test/frame.svg",
                                                   "bones": ["/Bone"], "color": [1, 0, 0, 1]}]}]})";
    World w(scene, smallScreen());
    w.frames(1);
    Surface before = render(w);
    ASSERT_TRUE(before);
    EXPECT_TRUE(near(pixelAt(w, before.get(), {0, 0, 0}), {255, 0, 0, 255})) << str(pixelAt(w, before.get(), {0, 0, 0}));
    w.node("/Bone")->setPosition({3, 1, 0});
    w.frames(1);
    Surface after = render(w);
    EXPECT_TRUE(near(pixelAt(w, after.get(), {0, 0, 0}), {140, 204, 242, 255})) << str(pixelAt(w, after.get(), {0, 0, 0}));
    EXPECT_TRUE(near(pixelAt(w, after.get(), {3, 1, 0}), {255, 0, 0, 255})) << str(pixelAt(w, after.get(), {3, 1, 0}));
}

}  // namespace
}  // namespace playset::test

namespace playset::test {
namespace {

TEST(DrawResize, SvgIsRasterizedAgainAtTheNewDensity) {
    World w(fixture("backend_golden.json"), smallScreen(300, 200));
    w.frames(1);
    Surface target(SDL_CreateRGBSurfaceWithFormat(0, 600, 400, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target.get());
    ASSERT_TRUE(renderer);
    {
        backend::Drawer drawer(renderer, w->assets().contentDir());
        const Sprite& frame = *w.node("/Purple")->getComponent<SpriteRenderer>()->sprite;
        auto sizeOf = [&](float scale) {
            int tw = 0, th = 0;
            SDL_QueryTexture(drawer.sprites().texture(frame, scale), nullptr, nullptr, &tw, &th);
            return std::make_pair(tw, th);
        };
        drawer.draw(w.engine());
        // 200 px for the camera's 10 units: a 1-unit sprite is 20 px, one drawn 1.6 times as big
        // gets the next power-of-two raster.
        EXPECT_EQ(sizeOf(1.0f), std::make_pair(20, 20));
        EXPECT_EQ(sizeOf(1.6f), std::make_pair(40, 40));
        w->screen() = ScreenSize{600, 400};
        drawer.draw(w.engine());
        EXPECT_EQ(sizeOf(1.0f), std::make_pair(40, 40));
        EXPECT_EQ(sizeOf(1.6f), std::make_pair(80, 80));
    }
    SDL_DestroyRenderer(renderer);
}

}  // namespace
}  // namespace playset::test

namespace playset::test {
namespace {

TEST(DrawSprites, PngArtIsDrawnAtItsOwnSize) {
    const std::string scene = R"({"name": "Png", "nodes": [
      {"name": "Main Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "Halves", "position": [1, 1, 0], "components": [{"type": "SpriteRenderer", "sprite": "test/halves.png"}]}]})";
    World w(scene, smallScreen());
    w.frames(1);
    Surface s = render(w);
    ASSERT_TRUE(s);
    // 2 x 1 units around (1, 1): red from x 0 to 1, green from 1 to 2.
    EXPECT_TRUE(near(pixelAt(w, s.get(), {0.5f, 1.0f, 0}), {255, 0, 0, 255})) << str(pixelAt(w, s.get(), {0.5f, 1.0f, 0}));
    EXPECT_TRUE(near(pixelAt(w, s.get(), {1.5f, 1.0f, 0}), {0, 255, 0, 255})) << str(pixelAt(w, s.get(), {1.5f, 1.0f, 0}));
    EXPECT_TRUE(near(pixelAt(w, s.get(), {2.3f, 1.0f, 0}), {140, 204, 242, 255}));
    EXPECT_TRUE(near(pixelAt(w, s.get(), {1.0f, 1.7f, 0}), {140, 204, 242, 255}));
}

}  // namespace
}  // namespace playset::test
