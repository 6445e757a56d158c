// The canonical layout of content files: the shipped tree is in it, `content fmt` writes it, and
// formatting never changes what a file means.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/ContentTool.h"
#include "app/SceneDump.h"
#include "engine/content/ContentFormat.h"
#include "engine/content/JsonText.h"
#include "content/ContentCopy.h"
#include "support/World.h"

namespace playset {
namespace {

namespace fs = std::filesystem;
using test::contentTool;
using test::put;
using test::ToolRun;

// The dump of every built scene, loaded from `content`.
std::vector<std::string> sceneDumps(const fs::path& content) {
    std::vector<std::string> dumps;
    EngineConfig config;
    config.contentDir = content;
    // The world starts from an empty scene given as text; the project and its scenes come from the
    // directory in config.
    test::World w(R"({"name": "empty", "nodes": []})", config);
    for (std::size_t i = 0; i < w->project().scenes.size(); ++i) {
        if (w->project().scenes[i].empty()) continue;
        w->loadSceneNow(static_cast<int>(i));
        // Every scene is dumped after the same two frames, so dumps from two copies of the content
        // can be compared as text.
        w.frames(2);
        dumps.push_back(dumpText(dumpScene(w.engine())));
    }
    return dumps;
}

using ContentCopyTest = test::ContentCopy;

TEST(ContentFormat, ShippedContentIsInTheCanonicalLayout) {
    const ToolRun run = contentTool({"fmt", "--check", PLAYSET_CONTENT_DIR});
    // The check exits with 0 when nothing would change, 1 when a file is laid out differently and
    // 2 when one can't be parsed, as the tests below show.
    EXPECT_EQ(run.code, 0) << run.out << run.err << "run: build/playset content fmt";
    EXPECT_EQ(run.out, "");
}

TEST_F(ContentCopyTest, FormattingAnyLayoutGivesTheSameScenesAndTheCanonicalFiles) {
    // Taken before any file is touched, as the reference for both later comparisons.
    const std::vector<std::string> original = sceneDumps(dir_);
    ASSERT_FALSE(original.empty());
    // Every file rewritten the way a careless tool would: one value a line, keys sorted.
    std::map<fs::path, std::string> canonical;
    // The paths are relative to the content directory, so they are joined to dir_ for each read
    // and write.
    for (const fs::path& rel : contentJsonFiles(dir_)) {
        canonical[rel] = readFileBytes(dir_ / rel);
        put(dir_ / rel, parseJsonText(canonical[rel]).dump(1));
    }
    // The rewrite must not have changed any meaning, or the comparison after formatting would say
    // nothing about the formatter.
    EXPECT_EQ(sceneDumps(dir_), original);
    // Shows that the rewrite really left the canonical layout; otherwise the formatter would have
    // nothing to restore.
    EXPECT_EQ(contentTool({"fmt", "--check", dir_.string()}).code, 1);

    const ToolRun run = contentTool({"fmt", dir_.string()});
    ASSERT_EQ(run.code, 0) << run.err;
    // Byte for byte equality holds only because the shipped files are canonical to begin with,
    // which the test above checks.
    for (auto& [rel, text] : canonical) EXPECT_EQ(readFileBytes(dir_ / rel), text) << rel;
    EXPECT_EQ(sceneDumps(dir_), original);
    // A second run has nothing left to do.
    EXPECT_EQ(contentTool({"fmt", dir_.string()}).out, "");
}

TEST_F(ContentCopyTest, AFileThatIsNotJsonIsNamedWithItsLineAndLeftAsItWas) {
    const std::string broken = "{\n  \"name\": \"Factory\",\n  \"nodes\": [,]\n}\n";
    put(dir_ / "scenes" / "factory.json", broken);
    const ToolRun run = contentTool({"fmt", dir_.string()});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("scenes/factory.json:3:13: not valid JSON"), std::string::npos) << run.err;
    // A file that can't be parsed must keep its bytes, so that a typing mistake never costs
    // someone their work.
    EXPECT_EQ(readFileBytes(dir_ / "scenes" / "factory.json"), broken);
}

// One input and the exact text it must become; the name also becomes part of the test's name.
struct LayoutCase {
    const char* name;
    const char* file;  // where the file lives, which decides its kind
    const char* input;
    const char* expected;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

TEST_P(Layout, IsWrittenTheOneWay) {
    const LayoutCase& c = GetParam();
    const std::string once = formatContentText(c.input, c.file);
    EXPECT_EQ(once, c.expected);
    // If a second pass changed anything, a freshly formatted tree could still fail the check.
    EXPECT_EQ(formatContentText(once, c.file), once);  // formatting is a fixed point
}

// Each case pins one rule. Known keys follow a fixed order for the kind of file, and unknown ones
// come last by name, so zzz, aaa becomes aaa, zzz. In the long list, ten numbers with their commas
// and indent take 93 columns and an eleventh would make 102, so the line breaks there. 1E2 becomes
// 100.0 and not 100, so it stays a floating-point number, while 18446744073709551615, the largest
// unsigned 64-bit integer, must not pass through a double, which can't hold it exactly. Case names
// may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, Layout,
    ::testing::Values(
        LayoutCase{"NodeKeysInOrderAndShortValuesOnOneLine", "templates/t.json",
                   R"({"components": [{"enabled": false, "type": "BoxCollider2D", "size": [1, 2]}],
                       "position": [1, 2, 0], "tag": "Fruit", "name": "A"})",
                   "{\n"
                   "  \"name\": \"A\",\n"
                   "  \"tag\": \"Fruit\",\n"
                   "  \"position\": [1, 2, 0],\n"
                   "  \"components\": [{\"type\": \"BoxCollider2D\", \"enabled\": false, \"size\": [1, 2]}]\n"
                   "}\n"},
        LayoutCase{"ANodeWithChildrenIsOpenedAndUnknownKeysComeLastByName", "scenes/s.json",
                   R"({"nodes": [{"children": [{"name": "B"}], "zzz": 1, "aaa": 2, "name": "A"}], "name": "S"})",
                   "{\n"
                   "  \"name\": \"S\",\n"
                   "  \"nodes\": [\n"
                   "    {\n"
                   "      \"name\": \"A\",\n"
                   "      \"children\": [{\"name\": \"B\"}],\n"
                   "      \"aaa\": 2,\n"
                   "      \"zzz\": 1\n"
                   "    }\n"
                   "  ]\n"
                   "}\n"},
        LayoutCase{"LongListsOfNumbersAreFilledAcrossLines", "other.json",
                   R"({"points": [1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008, 1000009, 1000010, 1000011, 1000012]})",
                   "{\n"
                   "  \"points\": [\n"
                   "    1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1000007, 1000008, 1000009, 1000010,\n"
                   "    1000011, 1000012\n"
                   "  ]\n"
                   "}\n"},
        LayoutCase{"NumbersInTheirShortestFormIntegersStayIntegers", "other.json",
                   R"({"a": 0.50, "b": 1E2, "c": 3, "d": -0.0, "e": 18446744073709551615})",
                   "{\n  \"a\": 0.5,\n  \"b\": 100.0,\n  \"c\": 3,\n  \"d\": -0.0,\n  \"e\": 18446744073709551615\n}\n"},
        LayoutCase{"SpriteSettingsByPictureName", "sprites/x/sprites.json",
                   R"({"b.svg": {"border": [1, 2, 3, 4], "pivot": [0.5, 0]}, "a.svg": {"pixelsPerUnit": 50}})",
                   "{\n"
                   "  \"a.svg\": {\"pixelsPerUnit\": 50},\n"
                   "  \"b.svg\": {\"pivot\": [0.5, 0], \"border\": [1, 2, 3, 4]}\n"
                   "}\n"},
        LayoutCase{"ClipKeysInTheirOrder", "animations/x/idle.json",
                   R"({"tracks": [{"keys": [{"value": 1, "time": 0}], "property": "localScale", "path": ""}], "name": "idle"})",
                   "{\n"
                   "  \"name\": \"idle\",\n"
                   "  \"tracks\": [{\"path\": \"\", \"property\": \"localScale\", \"keys\": [{\"time\": 0, \"value\": 1}]}]\n"
                   "}\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playset
