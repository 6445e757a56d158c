// The shipped content itself: every scene of the build list loads and plays, every template loads,
// and our SVG art uses only what the SVG rasterizer draws.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/World.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

// Tests the content in two ways: scenes and templates are loaded by a running engine, while
// pictures and their settings are read straight from the directory returned here. The scene test
// follows the project's scene list, so a scene outside it is not played; the picture tests walk
// the sprites folder and pick up new files by themselves. The table of small SVGs backs the art
// test, which would pass for any picture if svgWarnings never reported anything.
fs::path contentDir() { return fs::path(PLAYSET_CONTENT_DIR); }

TEST(Content, EveryBuiltSceneLoadsAndPlaysWithoutErrors) {
    Engine probe;
    const auto& scenes = probe.project().scenes;
    ASSERT_FALSE(scenes.empty());
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        // An empty entry is skipped but still counts, since scenes are loaded by their position in
        // the list.
        if (scenes[i].empty()) continue;
        SCOPED_TRACE(scenes[i]);
        test::World w(R"({"name": "empty", "nodes": []})");
        ASSERT_NO_THROW(w->loadSceneNow(static_cast<int>(i)));
        EXPECT_EQ(w->activeSceneIndex(), static_cast<int>(i));
        EXPECT_NE(w->mainCamera(), nullptr);
        // Some errors are logged only once components run, so loading alone is not enough.
        w.seconds(3.0f);
        // rfind from position 0 matches only at the start of a line: "error: x" fails, "no error"
        // passes.
        for (const auto& line : w->log().lines())
            EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    }
}

TEST(Content, EveryTemplateLoads) {
    const fs::path dir = contentDir() / "templates";
    if (!fs::exists(dir)) GTEST_SKIP() << "no templates yet";
    Engine e;
    for (const auto& f : fs::directory_iterator(dir)) {
        if (f.path().extension() != ".json") continue;
        SCOPED_TRACE(f.path().filename().string());
        // A template is asked for by file name without extension, so jar.json is "jar".
        EXPECT_NO_THROW(e.templateNode(f.path().stem().string()));
    }
}

TEST(Content, SvgArtUsesOnlyWhatTheRasterizerDraws) {
    int checked = 0;
    for (const auto& f : fs::recursive_directory_iterator(contentDir() / "sprites")) {
        if (f.path().extension() != ".svg") continue;
        ++checked;
        for (const auto& warning : Assets::svgWarnings(readFileBytes(f.path())))
            ADD_FAILURE() << fs::relative(f.path(), contentDir()).string() << ": " << warning;
    }
    // An empty folder would otherwise pass unnoticed.
    EXPECT_GT(checked, 0);
}

TEST(Content, SvgWarningsCatchWhatTheRasterizerDropsOrFlattens) {
    // Bare gradient endpoints such as x2="1" must warn, while x2="100%", userSpaceOnUse or no
    // endpoints must not.
    struct Case { const char* svg; bool warns; } cases[] = {
        {R"(<svg><text x="1">Hi</text></svg>)", true},
        {R"(<svg><use href="#a"/></svg>)", true},
        {R"(<svg><clipPath id="c"/></svg>)", true},
        {R"(<svg><linearGradient id="g" x1="0" y1="0" x2="1" y2="0"/></svg>)", true},
        {R"(<svg><linearGradient id="g" x1="0%" y1="0%" x2="100%" y2="0%"/></svg>)", false},
        {R"(<svg><radialGradient id="g" gradientUnits="userSpaceOnUse" cx="50" cy="50" r="40"/></svg>)", false},
        {R"(<svg><linearGradient id="g"/><rect width="4" height="4"/></svg>)", false},
    };
    for (const auto& c : cases) EXPECT_EQ(!Assets::svgWarnings(c.svg).empty(), c.warns) << c.svg;
}

TEST(Content, SpriteSettingsNameExistingPictures) {
    for (const auto& f : fs::recursive_directory_iterator(contentDir() / "sprites")) {
        if (f.path().filename() != "sprites.json") continue;
        const json j = json::parse(readFileBytes(f.path()));
        for (auto it = j.begin(); it != j.end(); ++it)
            EXPECT_TRUE(fs::exists(f.path().parent_path() / it.key())) << f.path() << ": " << it.key();
    }
}

}  // namespace
}  // namespace playset
