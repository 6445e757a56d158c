/*
 * Runs an engine on a scene given as JSON and steps it by hand, so tests decide when time passes.
 * The recording platform and audio device replace whatever the caller's config held, and must be
 * set before the engine is built from it. Touches only reach the input device; frames() lets the
 * game react.
 */
#include "support/World.h"

#include <gtest/gtest.h>

namespace playset::test {

World::World(const std::string& sceneJson, EngineConfig config) {
    platform_ = std::make_shared<RecordingPlatform>();
    audio_ = std::make_shared<RecordingAudioDevice>();
    config.platform = platform_;
    config.audio = audio_;
    engine_ = std::make_unique<Engine>(config);
    engine_->loadSceneFromJson(json::parse(sceneJson), "test-scene.json", -1);
}

std::unique_ptr<World> World::fromFile(const std::filesystem::path& file, EngineConfig config) {
    return std::make_unique<World>(readFileBytes(file), config);
}

void World::frames(int n) {
    for (int i = 0; i < n; ++i) engine_->frame(1.0f / 60.0f);
}

// Rounds to the nearest frame: 0.33 s gives 19.8 + 0.5, cut to 20.
void World::seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

void World::touchDown(Vec2 s) { engine_->inputDevice().touchDown(0, s); }
void World::touchMove(Vec2 s) { engine_->inputDevice().touchMove(0, s); }
void World::touchUp() { engine_->inputDevice().touchUp(0); }

Vec2 World::screenOf(Vec3 world) {
    Camera* cam = engine_->mainCamera();
    if (!cam) {
        ADD_FAILURE() << "the scene has no camera";
        return Vec2(0.0f);
    }
    return Vec2(cam->worldToScreen(world));
}

void World::drag(Vec3 from, Vec3 to, int moveFrames) {
    touchDownAt(from);
    frames(1);
    // Starts at 1 so the last move lands exactly on the target; ten moves make twelve frames in
    // all.
    for (int i = 1; i <= moveFrames; ++i) {
        touchMoveTo(from + (to - from) * (static_cast<float>(i) / static_cast<float>(moveFrames)));
        frames(1);
    }
    touchUp();
    frames(1);
}

Node* World::node(const std::string& path) {
    Node* n = engine_->nodeAtPath(path);
    if (!n) ADD_FAILURE() << "no node at " << path;
    return n;
}

std::string fixture(const std::string& name) {
    return readFileBytes(std::filesystem::path(PLAYSET_TEST_DIR) / "fixtures" / name);
}

}  // namespace playset::test
