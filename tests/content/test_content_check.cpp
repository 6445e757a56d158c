// `playset content check`: the shipped content is sound, and a broken copy has every fault named
// with its file, line and column, node path and field.
#include <gtest/gtest.h>

#include "content/ContentCopy.h"
#include "engine/content/ContentCheck.h"

namespace playset {
namespace {

using test::contentTool;
using test::edit;
using test::put;

// Runs the content checker on the shipped tree, then on scratch copies damaged on purpose. Each
// copy test edits or adds files under dir_, runs the command on that directory and looks for the
// expected messages in its output. Sound content exits with 0, while faults or a missing directory
// exit with 2. The expected positions come from the shipped files, so moving lines there means
// updating them here.
TEST(ContentCheck, ShippedContentHasNoProblems) {
    const ContentReport report = checkContent(PLAYSET_CONTENT_DIR);
    for (const auto& p : report.problems) ADD_FAILURE() << p.what();
    EXPECT_GT(report.filesChecked, 10);
    const auto run = contentTool({"check"});
    EXPECT_EQ(run.code, 0) << run.out;
}

using ContentCheckOfACopy = test::ContentCopy;

// Damages eight files in one go, so the run also shows that one fault doesn't hide the others.
TEST_F(ContentCheckOfACopy, ListsEveryFaultOfABrokenCopy) {
    const auto scenes = dir_ / "scenes";
    edit(scenes / "factory.json", R"("orthographicSize": 5.0)", R"("orthographicSize": "big")");
    edit(scenes / "factory.json", R"("RequiredNode": "/ValveLevel")", R"("RequiredNode": "/NoSuchLevel")");
    edit(scenes / "sandbox.json", R"({"type": "ItemMover", )", R"({"type": "ItemMoover", )");
    edit(dir_ / "templates" / "factory_jar.json", R"("tappingSound")", R"("tapingSound")");
    edit(dir_ / "sprites" / "factory" / "sprites.json", R"("container_milk.svg")", R"("container_milc.svg")");
    // The two templates include each other. The loop is expected once from each file, with the
    // chain as seen from there.
    put(dir_ / "templates" / "loop_a.json", R"({"template": "loop_b", "name": "A"})");
    put(dir_ / "templates" / "loop_b.json", R"({"name": "B", "children": [{"template": "loop_a"}]})");
    put(dir_ / "templates" / "extra" / "toy.json", R"({"name": "Toy"})");
    put(dir_ / "animations" / "hen" / "idle.json",
        "{\n  \"name\": \"idle\",\n  \"tracks\": [{\"path\": \"\", \"property\": \"wobble\", \"keys\": [{\"time\": 0, \"value\": 1}]}]\n}\n");

    const auto run = contentTool({"check", dir_.string()});
    EXPECT_EQ(run.code, 2);
    // Each entry need only appear somewhere in the output, so the wobble line can stop before the
    // full list of allowed names. The closing total is 15, more than the nine faults spelled out,
    // so it also catches a report gained or lost elsewhere.
    const char* expected[] = {
        "scenes/factory.json:8:61: /Main Camera: Camera.orthographicSize: expected a number, got a string",
        "scenes/factory.json:75:27: /valve: Collider1.RequiredNode: no node at \"/NoSuchLevel\"",
        "scenes/sandbox.json:37:42: /ItemMover: unknown component type \"ItemMoover\"",
        "templates/factory_jar.json:6:45: /Jar: Interactable.tapingSound: unknown field",
        "sprites/factory/sprites.json:2:25: container_milc.svg: no picture of that name beside this file",
        "templates/loop_a.json:1:14: /A: the template contains itself: loop_b -> loop_a -> loop_b",
        "templates/loop_b.json:1:41: /B/?: the template contains itself: loop_a -> loop_b -> loop_a",
        "animations/hen/idle.json:3:39: tracks[0].property: unknown value \"wobble\" (one of localPosition",
        "templates/extra/toy.json: templates sit directly in templates/: no scene can name this one",
        "content check: 15 problems in 8 files",
    };
    for (const char* line : expected) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n---\n" << run.out;
}

TEST_F(ContentCheckOfACopy, ABrokenProjectFileIsToldWithEveryFaultInIt) {
    // 3.7 must be refused, not cut to 3.
    edit(dir_ / "project.json", R"("Water": 4)", R"("Water": 3.7)");
    edit(dir_ / "project.json", R"("gravity")", R"("gravitty")");
    const auto run = contentTool({"check", dir_.string()});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.out.find("project.json:12:14: layers.Water: expected an integer, got a number"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("project.json:16:15: gravitty: unknown field"), std::string::npos) << run.out;
}

TEST(ContentCheck, ADirectoryThatIsNotThereIsNamed) {
    const auto run = contentTool({"check", "/no/such/content"});
    EXPECT_EQ(run.code, 2);
    // This message is expected on the error stream, unlike the faults, which are listed on the
    // normal output.
    EXPECT_NE(run.err.find("/no/such/content is not a directory"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace playset
