#pragma once
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "app/Options.h"
#include "engine/Engine.h"

namespace playset {

class Recorder;

// One run of the game from the command line: the engine with its services set up from the
// flags, the starting scene loaded, the log going to stdout (and --log), and with --record a
// recorder that writes down every frame's input.
//
// A runner drives it with step(delta) once a frame; input goes into engine().inputDevice()
// before the frame as usual. The recorder reads what each frame sampled, so any runner that
// steps through here records, whatever its input comes from.
class Session {
public:
    // The engine, with the starting scene open.
    Session(const Options& options, std::ostream& out, std::ostream& err,
            std::shared_ptr<Platform> platform = nullptr, std::shared_ptr<AudioDevice> audio = nullptr);
    // Only the engine; openStartingScene() opens the scene, on another thread if need be (the
    // desktop loads it while its window opens). Nothing else may use the session meanwhile.
    struct SceneLater {};
    Session(const Options& options, std::ostream& out, std::ostream& err, std::shared_ptr<Platform> platform,
            std::shared_ptr<AudioDevice> audio, SceneLater);
    // The starting scene (and --record's recorder); false, with the reason on `err` and exitCode()
    // set, when it cannot open.
    bool openStartingScene();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return exitCode_ == 0; }
    int exitCode() const { return exitCode_; }
    Engine& engine() { return *engine_; }
    // One frame of `delta` seconds.
    void step(float delta);
    // Opens a scene now, between frames (a script's load-scene); false with the reason.
    bool loadScene(int buildIndex, std::string& error);
    bool quitRequested() const;
    // The player closes the game (the window, the game's own quit, a script's quit): the open
    // scene keeps what the child arranged.
    void closeGame();
    // Clicks a UI button from outside the pointer (a script's click), so a recording keeps it.
    void click(Button& button);

    // The build index a run starts on: --scene, else 0 when the build list has it, else the first.
    static int startingScene(const Project& project, const Options& options);

private:
    Options options_;
    std::ostream& err_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Platform> platform_;
    std::ofstream logFile_;
    std::unique_ptr<Recorder> recorder_;
    int exitCode_ = 0;
};

}  // namespace playset
