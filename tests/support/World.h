#pragma once
// Test harness: an engine with recording services, a scene loaded from JSON, and a finger.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace playset::test {

class World {
public:
    // `scene` is the JSON text of a scene ({"name": ..., "nodes": [...]}).
    explicit World(const std::string& sceneJson, EngineConfig config = {});
    static std::unique_ptr<World> fromFile(const std::filesystem::path& file, EngineConfig config = {});

    Engine& engine() { return *engine_; }
    Engine* operator->() { return engine_.get(); }

    // Fixed 1/60 s frames.
    void frames(int n = 1);
    void seconds(float s);

    // Finger 0 in screen pixels; each change is seen by the game on the next frame.
    void touchDown(Vec2 screen);
    void touchMove(Vec2 screen);
    void touchUp();
    // Same, at a world point through the main camera.
    void touchDownAt(Vec3 world) { touchDown(screenOf(world)); }
    void touchMoveTo(Vec3 world) { touchMove(screenOf(world)); }
    // Down, one move a frame along the line, up; frames run in between.
    void drag(Vec3 fromWorld, Vec3 toWorld, int moveFrames = 10);
    Vec2 screenOf(Vec3 world);

    // Any node by path ("/A/B"); fails the test if absent.
    Node* node(const std::string& path);
    RecordingPlatform& platform() { return *platform_; }
    RecordingAudioDevice& audio() { return *audio_; }

private:
    World() = default;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<RecordingPlatform> platform_;
    std::shared_ptr<RecordingAudioDevice> audio_;
};

// A scene file's text from tests/fixtures/NAME.
std::string fixture(const std::string& name);

}  // namespace playset::test
