// A scene that opens while the item mover is still releasing: nothing the old scene held on to
// (the pan lock, the carried object, its singletons) reaches into the new one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;
namespace fs = std::filesystem;

constexpr int kFactory = 2;

TEST(SceneChange, OpenedDuringAReleaseTheNewSceneIsFreeToPanAndToCarry) {
    auto w = World::fromFile(fs::path(PLAYSET_CONTENT_DIR) / "scenes" / "sandbox.json");
    w->frames(30);
    Node* duck = w->node("/Shelf/Spot2/Duck");
    w->touchDownAt(duck->position());
    w->frames(1);
    ASSERT_EQ(ItemMover::selectedItem, duck);
    ASSERT_TRUE(CameraController::stop);
    w->touchMoveTo(duck->position() + Vec3(0.5f, 0.0f, 0.0f));
    w->frames(1);
    w->touchUp();
    w->frames(1);  // the release has begun: 0.05 s to go
    Ref<ItemMover> oldMover = ItemMover::instance.get();
    w->engine().loadScene(kFactory);  // as a selection button would, at the end of the frame
    w->frames(1);
    ASSERT_EQ(w->engine().activeSceneName(), "Factory");
    EXPECT_FALSE(oldMover);
    ASSERT_TRUE(ItemMover::instance);
    EXPECT_FALSE(ItemMover::instance->stop);
    EXPECT_FALSE(ItemMover::selectedItem);
    EXPECT_FALSE(CameraController::stop) << "the cut-short release's lock stayed behind";
    ASSERT_TRUE(MainScript::instance);
    EXPECT_EQ(MainScript::instance.get(), w->engine().findObjectOfType<MainScript>()) << "the factory's own dispatcher";
    w->frames(30);

    // The child's first swipe in the new scene pans it; a swipe back returns.
    Node* cam = w->node("/Main Camera");
    const float before = cam->position().x;
    auto swipe = [&](float dx) {
        w->touchDown({500, 400});
        w->frames(1);
        for (int i = 1; i <= 10; ++i) {
            w->touchMove({500.0f + dx * static_cast<float>(i) / 10.0f, 400.0f});
            w->frames(1);
        }
        w->touchUp();
        w->frames(5);
    };
    swipe(400.0f);
    EXPECT_NEAR(cam->position().x, before - 5.0f, 1e-3f) << "400 px to the right is 5 units to the left";
    swipe(-400.0f);
    EXPECT_NEAR(cam->position().x, before, 1e-3f);

    // And a cone can be picked up.
    Node* cone = w->node("/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1");
    w->touchDownAt(cone->position());
    w->frames(1);
    EXPECT_EQ(ItemMover::selectedItem, cone);
    w->touchUp();
    w->frames(10);
    EXPECT_FALSE(CameraController::stop);
}

TEST(SceneChange, PlayedThroughTheGameTheFirstSwipeAfterTheLoadPans) {
    const fs::path dir = fs::temp_directory_path() / ("playset_scene_change_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + PLAYSET_BINARY +
                            "' --headless --script '" + PLAYSET_TEST_DIR +
                            "/fixtures/scripts/scene_change_mid_release.txt' --data-dir data --settings data/settings.json 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
}

}  // namespace
}  // namespace playset
