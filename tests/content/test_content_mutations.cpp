// Shipped content with one thing broken, as an author's slip or a damaged file would break it: the
// game refuses it with a message naming the place, and `content check` names the same fault.
#include <gtest/gtest.h>

#include "content/ContentCopy.h"
#include "engine/Engine.h"
#include "engine/content/ContentCheck.h"
#include "engine/content/ContentFormat.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

// Each row replaces one piece of text in one content file, and the test then asks two readers what
// is wrong with the result. The edit goes into the directory that the fixture holds in dir_, so it
// has to be made before an Engine or checkContent opens that directory. gameError turns whatever
// the engine throws into a string, and checkContent returns a list of problems. Both texts are
// searched for the same expected part. A last test keeps one engine alive over several failing
// loads.
struct Mutation {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* file;      // below content/
    const char* from;      // the first occurrence is replaced
    const char* to;
    // Matched as a substring, so a row may leave out the file and position, as
    // SortingOrderBeyondAnInt does.
    const char* expected;  // a part of the message
};

// TEST_P needs exactly one testing::Test among the bases. It comes through ContentCopy, so the
// parameter is added with WithParamInterface and not with TestWithParam.
class MutatedContent : public test::ContentCopy, public ::testing::WithParamInterface<Mutation> {};
// Found by argument-dependent lookup, so it must stay in Mutation's namespace; without it
// GoogleTest would print the struct's bytes.
void PrintTo(const Mutation& m, std::ostream* os) { *os << m.name; }

// What the game says when it opens every scene and template of `dir`; empty when all load.
std::string gameError(const fs::path& dir) {
    // The engine is built inside the try as well, so a fault met while constructing it is returned
    // in the same way as one met in a scene. The first throw ends the walk.
    try {
        EngineConfig config;
        config.contentDir = dir;
        Engine engine(config);
        // The index is the scene's number, so empty entries are skipped in place and the list is
        // not compacted.
        for (std::size_t i = 0; i < engine.project().scenes.size(); ++i)
            if (!engine.project().scenes[i].empty()) engine.loadSceneNow(static_cast<int>(i));
        // Opens the templates by themselves, also those that no scene uses. stem() drops the
        // folder and the extension: factory_cone.json is asked for as factory_cone.
        for (const auto& rel : contentJsonFiles(dir / "templates")) engine.templateNode(rel.stem().string());
    } catch (const LoadError& e) {
        return e.everything();
    } catch (const std::exception& e) {
        return std::string("not a LoadError: ") + e.what();
    }
    // An empty answer contains no expected text, so content that loads in spite of the edit fails
    // the test.
    return "";
}

TEST_P(MutatedContent, IsRefusedWithAMessageNamingThePlace) {
    const Mutation& m = GetParam();
    test::edit(dir_ / m.file, m.from, m.to);
    const std::string said = gameError(dir_);
    EXPECT_NE(said.find(m.expected), std::string::npos) << "expected: " << m.expected << "\ngot: " << said;
    std::string checked;
    // One edit may lead to several problems; all are joined, and the expected one may stand
    // anywhere among them.
    for (const auto& p : checkContent(dir_).problems) checked += std::string(p.what()) + "\n";
    EXPECT_NE(checked.find(m.expected), std::string::npos) << "expected: " << m.expected << "\ncheck said: " << checked;
}

// Lines and columns are those of the shipped files after the edit, so adding a line above such a
// place changes the expected text. In DuplicateKeyInTheProject the inserted text puts 19
// characters before the old key at column 3, hence column 22. The numeric rows sit just past a
// limit: 2147483648 is one more than the largest 32-bit int, and 1e39 is above the largest float,
// about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Shipped, MutatedContent,
    ::testing::Values(
        Mutation{"PositionBeyondAFloat", "scenes/factory.json", R"("position": [-14.2, -1.4, 0])", R"("position": [1e39, -1.4, 0])",
                 "scenes/factory.json:41:19: /ValveTank: position: the number 1e+39 is too large"},
        Mutation{"SortingOrderBeyondAnInt", "scenes/factory.json", R"("sortingOrder": 100,)", R"("sortingOrder": 2147483648,)",
                 "/ValveTank: SpriteRenderer.sortingOrder: expected an integer from -2147483648 to 2147483647, got 2147483648"},
        Mutation{"ClipTimeBelowZero", "scenes/factory.json", R"({"time": 1.5, )", R"({"time": -1.5, )",
                 "/Bee: Animator.runtimeAnimatorController.clips[0].tracks[0].keys[1].time: a time must be zero or more"},
        Mutation{"NotValidJson", "scenes/sandbox.json", R"("name": "Main Camera",)", R"("name": "Main Camera")",
                 "scenes/sandbox.json:6:7: not valid JSON: expected ',' or '}' in an object"},
        Mutation{"LayerBeyondAnInt", "project.json", R"("Water": 4)", R"("Water": 1e308)",
                 "project.json:12:14: layers.Water: expected an integer, got a number"},
        Mutation{"LayerWithAFraction", "project.json", R"("Water": 4)", R"("Water": 3.7)",
                 "project.json:12:14: layers.Water: expected an integer, got a number"},
        Mutation{"LayerBeyondTheMask", "project.json", R"("Water": 4)", R"("Water": 40)",
                 "project.json:12:14: layers.Water: a collision layer is a number from 0 to 31, got 40"},
        Mutation{"DuplicateKeyInTheProject", "project.json", R"("tags": [)", R"("tags": ["Extra"], "tags": [)",
                 "project.json:7:22: not valid JSON: the key \"tags\" appears twice in one object"},
        Mutation{"UnknownKeyInTheProject", "project.json", R"("gravity")", R"("gravityy")",
                 "project.json:16:15: gravityy: unknown field"},
        Mutation{"TemplateContainingItself", "templates/factory_jar.json", R"("children": [)",
                 R"("children": [{"name": "Again", "template": "factory_jar"}, )",
                 "templates/factory_jar.json:9:46: /Jar/Again: the template contains itself: factory_jar -> factory_jar"},
        Mutation{"VariantOfAMissingTemplate", "templates/factory_fruit_banana.json", R"("factory_fruit")", R"("factory_fruits")",
                 "templates/factory_fruit_banana.json:3:15: /Banana: no template \"factory_fruits\""},
        Mutation{"EventArgumentBeyondAFloat", "templates/factory_cone.json", R"("arg": 0.0667)", R"("arg": 1e39)",
                 "/Cone: Animator.runtimeAnimatorController.clips[0].events[0].arg: the number 1e+39 is too large"},
        Mutation{"SpriteSettingWithAnUnknownKey", "sprites/factory/sprites.json", R"("pivot")", R"("pivott")",
                 "sprites/factory/sprites.json:2:36: container_milk.svg.pivott: unknown field"},
        Mutation{"SpriteSettingWithNoSize", "sprites/sandbox/sprites.json", R"("pixelsPerUnit": 100)", R"("pixelsPerUnit": 0)",
                 "sprites/sandbox/sprites.json:2:15: ball.svg.pixelsPerUnit: pixelsPerUnit must be more than 0"}),
    [](const auto& info) { return std::string(info.param.name); });

using BrokenSpriteSettings = test::ContentCopy;

// All four loads use one engine, so a settings file that failed once must be refused again and not
// be taken as already read.
TEST_F(BrokenSpriteSettings, StopEveryLoadNotOnlyTheFirst) {
    test::edit(dir_ / "sprites" / "sandbox" / "sprites.json", R"("pixelsPerUnit": 100)", R"("pixelsPerUnit": -1)");
    EngineConfig config;
    config.contentDir = dir_;
    Engine engine(config);
    for (int attempt = 0; attempt < 2; ++attempt)
        for (int scene : {2, 3}) {
            SCOPED_TRACE(scene);
            try {
                engine.loadSceneNow(scene);
                // ADD_FAILURE records the failure and goes on, where FAIL would return and leave
                // the remaining loads untried.
                ADD_FAILURE() << "loaded with half of its sprite settings";
            } catch (const LoadError& e) {
                EXPECT_NE(std::string(e.what()).find("pixelsPerUnit must be more than 0"), std::string::npos) << e.what();
            }
        }
}

}  // namespace
}  // namespace playset
