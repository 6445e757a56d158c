#pragma once
// --record FILE: writes a live session down as a script that replays it.
//
// The recorder looks at what each frame actually sampled (touches with their phases, the mouse,
// the back key), the frame's delta and the screen size, and writes the device events that make
// a fresh input device sample exactly that, followed by the frame. It checks itself on a shadow
// device fed with the written lines: a frame it could not write exactly gets a "# note:" line.
// The seed, starting scene and screen size go at the top, so
//     playset --headless --script FILE
// replays the session (with the same content, data directory and settings).
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "app/Options.h"
#include "engine/input/Input.h"

namespace playset {

class Engine;

class Recorder {
public:
    // Opens FILE (truncating it) and writes the header; none with the reason on failure.
    static std::unique_ptr<Recorder> open(const std::filesystem::path& file, Engine& engine, const Options& options,
                                          std::string& error);
    // After each frame: what the frame sampled, and its delta.
    void afterFrame(Engine& engine, float delta);
    // A scene load from outside the game (a script's load-scene); the game's own loads replay by themselves.
    void sceneLoaded(int buildIndex);
    // A UI button clicked by a script rather than through the pointer.
    void clicked(const std::string& nodePath);
    // Writes the frames still counted. Lines are flushed as they are written, so a crash loses
    // at most the last few frames of the count.
    void finish();

private:
    Recorder() = default;
    void line(const std::string& text);
    void flushFrames();

    std::ofstream out_;
    InputDevice shadow_;
    Input shadowInput_;
    std::set<int> fingersDown_;  // as the written lines leave them
    bool mouseHeld_ = false;
    int width_ = 0, height_ = 0;
    long long pendingFrames_ = 0;
    float pendingDelta_ = 0.0f;
    unsigned long long frame_ = 0;
    bool finished_ = false;
};

// "12.5" in the shortest form that reads back to the same float.
std::string shortFloat(float f);

}  // namespace playset
