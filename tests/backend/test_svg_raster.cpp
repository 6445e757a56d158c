// Large SVGs are rasterized in bands on several threads; put back together they must be the
// picture rasterized whole (no seams, nothing shifted).
#include <SDL.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "backend/SvgRaster.h"
#include "engine/content/Assets.h"

namespace playset::test {
namespace {

// Checks the SVG path from root tag to pixels. The picture below is rasterized once whole and once
// in row bands, both from the same text and the same parsed root, and the two results are compared
// pixel by pixel. The other tests cover what comes before that: reading a size from the root tag,
// and refusing files that have none. The picture makes misplacement visible: its diagonal crosses
// every row, and its gradient runs the full height, so a band that restarted it would have the
// wrong colours.
const char* kPicture =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\" viewBox=\"0 0 600 400\">"
    "<defs><linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\">"
    "<stop offset=\"0%\" stop-color=\"#ffccee\"/><stop offset=\"100%\" stop-color=\"#88aaff\"/></linearGradient></defs>"
    "<rect width=\"600\" height=\"400\" fill=\"url(#g)\"/>"
    "<path d=\"M0 400 L600 0\" stroke=\"#402000\" stroke-width=\"7\"/>"
    "<circle cx=\"300\" cy=\"200\" r=\"120\" fill=\"#ff8000\" stroke=\"#000\" stroke-width=\"3\" opacity=\"0.8\"/>"
    "</svg>";

// Walks the bands from top to bottom, compares each with the same rows of the whole picture, and
// collects the worst difference, the number of differing pixels and their count by row. The limits
// are applied after the last band.
TEST(SvgBands, BandsPutTogetherAreThePictureRasterizedWhole) {
    const std::string svg = kPicture;
    const backend::SvgRoot root = backend::SvgRoot::parse(svg);
    ASSERT_TRUE(root.ok);
    EXPECT_DOUBLE_EQ(root.width, 600.0);  // the viewBox, not the width attribute
    // At 900 x 600 each viewBox unit covers 1.5 pixels, so shapes don't all land on whole pixels.
    const int w = 900, h = 600;
    const int bands = backend::svgBands(w, h);
    // With a single band there would be no seam, and the comparison below would prove nothing.
    ASSERT_GT(bands, 1);
    SDL_Surface* whole = backend::rasterizeSvg(svg, w, h);
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->w, w);
    ASSERT_EQ(whole->h, h);
    // Band edges may round an antialiased edge pixel differently (the viewBox moves the origin),
    // but a seam or a shifted band would show as whole rows of differences.
    int worst = 0, differing = 0;
    // Indexed by row of the whole picture, not of the band, hence y + r0 further down.
    std::vector<int> rowDiffering(static_cast<std::size_t>(h), 0);
    for (int b = 0; b < bands; ++b) {
        // The end of one band is computed by the same formula as the start of the next, so integer
        // division leaves no gap or overlap. With 7 bands, 600 rows would split at 85, 171 and so
        // on, and the last band would end at exactly 600.
        const int r0 = h * b / bands, r1 = h * (b + 1) / bands;
        SDL_Surface* band = backend::rasterizeSvgRows(svg, root, w, h, r0, r1);
        ASSERT_TRUE(band);
        ASSERT_EQ(band->w, w);
        ASSERT_EQ(band->h, r1 - r0);
        // Both sides are brought to four bytes a pixel in one channel order, so that x * 4 and the
        // byte differences below mean the same thing for each.
        SDL_Surface* a = SDL_ConvertSurfaceFormat(band, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* e = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_RGBA32, 0);
        for (int y = 0; y < a->h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows are stepped by pitch because a surface may pad its rows beyond w * 4 bytes.
                const auto* pa = static_cast<const Uint8*>(a->pixels) + y * a->pitch + x * 4;
                const auto* pe = static_cast<const Uint8*>(e->pixels) + (y + r0) * e->pitch + x * 4;
                int d = 0;
                // The largest of the four channel differences counts, so an error in one colour
                // isn't averaged away.
                for (int k = 0; k < 4; ++k) d = std::max(d, std::abs(pa[k] - pe[k]));
                worst = std::max(worst, d);
                if (d > 8) {
                    ++differing;
                    ++rowDiffering[static_cast<std::size_t>(y + r0)];
                }
            }
        SDL_FreeSurface(a);
        SDL_FreeSurface(e);
        SDL_FreeSurface(band);
    }
    SDL_FreeSurface(whole);
    // No single channel may be off by more than 96 of 255, even on an antialiased edge.
    EXPECT_LE(worst, 96);
    // This allows 2700 of 540000 pixels. Three entirely wrong rows (3 * 900) would still fit,
    // which is why the rows at the seams get their own limit below.
    EXPECT_LE(differing, w * h / 200) << "pixels differing by more than 8";
    // Starts at 1 because the top of band 0 is the picture's edge, not a seam. Each row beside a
    // seam may have 18 of its 900 pixels differing.
    for (int b = 1; b < bands; ++b) {
        const int seam = h * b / bands;
        EXPECT_LE(rowDiffering[static_cast<std::size_t>(seam - 1)], w / 50) << "row above seam " << seam;
        EXPECT_LE(rowDiffering[static_cast<std::size_t>(seam)], w / 50) << "row below seam " << seam;
    }
}

TEST(SvgBands, RootWithoutViewBoxUsesItsSizeAndBrokenRootIsRefused) {
    const auto plain = backend::SvgRoot::parse("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"320\" height=\"90\"></svg>");
    EXPECT_TRUE(plain.ok);
    EXPECT_DOUBLE_EQ(plain.width, 320.0);
    EXPECT_DOUBLE_EQ(plain.height, 90.0);
    EXPECT_FALSE(backend::SvgRoot::parse("<svg xmlns=\"http://www.w3.org/2000/svg\">").ok);
    EXPECT_FALSE(backend::SvgRoot::parse("not a picture").ok);
    // Text that can't be rasterized gives null, so a caller has to test the surface before using
    // it.
    EXPECT_EQ(backend::rasterizeSvgRows("not a picture", backend::SvgRoot{}, 10, 10, 0, 10), nullptr);
}

// The root tag is read by hand: the picture's size (what the engine lays out) and the viewBox the
// bands are cut from, whatever the quoting, spacing and units.
TEST(SvgBands, RootSizesAreReadWhateverTheQuotingAndSpacing) {
    // Two readers share each row and may disagree. readImageSize takes width and height first,
    // rounded to whole numbers (12.6 becomes 13, 7.4 becomes 7), and falls back to the viewBox;
    // SvgRoot takes the viewBox first and keeps decimals.
    struct Case {
        const char* name;
        const char* svg;
        bool sized;
        int width, height;        // readImageSize
        bool rootOk;
        double boxWidth, boxHeight;  // SvgRoot
    } cases[] = {
        {"plain", R"(<svg width="120" height="80">)", true, 120, 80, true, 120, 80},
        {"single quotes, px, decimals", "<svg width='12.6px' height = ' 7.4'>", true, 13, 7, true, 12.6, 7.4},
        {"stroke-width is not the width", R"(<svg stroke-width="3" viewBox="0 0 30 40">)", true, 30, 40, true, 30, 40},
        {"viewBox with commas and negatives", R"(<svg viewBox="-10,-20, 300 ,200">)", true, 300, 200, true, 300, 200},
        {"a bad width, a later good one", R"(<svg	width="x" width="50" height="60">)", true, 50, 60, true, 50, 60},
        {"viewBox wins for the bands", R"(<svg width="1200" height="800" viewBox="0 0 600 400">)", true, 1200, 800,
         true, 600, 400},
        {"viewBox in exponents", R"(<svg viewBox="0 0 1e2 5E1">)", false, 0, 0, true, 100, 50},
        {"a viewBox short of a number", R"(<svg viewBox="0 0 100">)", false, 0, 0, false, 0, 0},
        {"no size at all", R"(<svg xmlns="http://www.w3.org/2000/svg">)", false, 0, 0, false, 0, 0},
        {"not an svg", "<png>", false, 0, 0, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        EXPECT_EQ(readImageSize(c.svg, ".svg", w, h), c.sized);
        // The zeros in refused rows are only fillers and are not compared.
        if (c.sized) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        }
        const auto root = backend::SvgRoot::parse(c.svg);
        EXPECT_EQ(root.ok, c.rootOk);
        if (c.rootOk) {
            EXPECT_DOUBLE_EQ(root.width, c.boxWidth);
            EXPECT_DOUBLE_EQ(root.height, c.boxHeight);
        }
    }
}

// A picture that cannot be read still stops the load with the file's name and what is wrong.
TEST(SvgBands, UnreadablePicturesAreRefusedNamingTheFile) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("playset_svg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sprites");
    // The unnamed stream closes at the end of the statement, so the text is on disk before Assets
    // reads it.
    std::ofstream(dir / "sprites" / "nosize.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg"><rect/></svg>)";
    std::ofstream(dir / "sprites" / "text.svg") << "just some words";
    struct Case {
        const char* file;
        const char* says;
    } cases[] = {{"nosize.svg", "not a PNG or SVG picture with a size"},
                 {"text.svg", "not a PNG or SVG picture with a size"},
                 {"missing.svg", "cannot open"}};
    Assets assets(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            // Reaching the next line means the load did not throw, which is itself the failure.
            assets.sprite(c.file);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find((dir / "sprites" / c.file).string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace playset::test
