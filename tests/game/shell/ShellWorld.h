#pragma once
// The whole game as a player meets it: the real content, a save directory of the test's own, the
// test advertising SDK in hand, and presses on buttons and toys as a finger makes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/services/TestAds.h"
#include "engine/ui/UIElements.h"
#include "support/World.h"

namespace playset::test {

class ShellWorld {
public:
    explicit ShellWorld(const std::string& tag, bool fresh = true) {
        dir = std::filesystem::temp_directory_path() / ("playset_shell_" + tag + "_" + std::to_string(::getpid()));
        if (fresh) std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        restart();
    }
    ~ShellWorld() {
        w.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A new game process on the same save directory ("closing and reopening the game").
    void restart() {
        w.reset();
        ads = std::make_shared<TestAdsSdk>();
        EngineConfig cfg;
        cfg.dataDir = dir / "data";
        cfg.ads = ads;
        w = std::make_unique<World>(R"({"name": "Boot", "nodes": []})", cfg);
    }
    void open(int buildIndex) {
        w->engine().loadSceneNow(buildIndex);
        w->frames(1);
    }
    Engine& e() { return w->engine(); }
    std::string scene() { return e().activeSceneName(); }

    // A finger on the middle of a button, for a frame, lifted.
    void press(const std::string& path) {
        Node* n = w->node(path);
        auto* b = n->getComponent<Button>();
        ASSERT_NE(b, nullptr) << path;
        const Vec4 r = b->screenRect();
        w->touchDown(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f));
        w->frames(1);
        w->touchUp();
        w->frames(1);
    }
    // Held on a button for `seconds`.
    void hold(const std::string& path, float seconds) {
        const Vec4 r = w->node(path)->getComponent<Button>()->screenRect();
        w->touchDown(Vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f));
        w->seconds(seconds);
        w->touchUp();
        w->frames(1);
    }
    void tapAt(Vec3 world) {
        w->touchDownAt(world);
        w->frames(1);
        w->touchUp();
        w->frames(2);
    }
    // Through a loading screen: 1.5 s until it opens, its bar, a frame for the load.
    void throughLoading() { w->seconds(1.5f + 4.4f); }
    std::filesystem::path saveFile(const std::string& sceneName) { return dir / "data" / (sceneName + ".dat"); }

    std::filesystem::path dir;
    std::shared_ptr<TestAdsSdk> ads;
    std::unique_ptr<World> w;
};

}  // namespace playset::test
