#pragma once
#include <fstream>
#include <memory>
#include <ostream>

#include "app/Options.h"
#include "engine/Engine.h"

namespace playset {

// One run of the game from the command line: the engine with its services set up from the
// flags, the starting scene loaded, the log going to stdout (and --log).
class Session {
public:
    Session(const Options& options, std::ostream& out, std::ostream& err,
            std::shared_ptr<Platform> platform = nullptr, std::shared_ptr<AudioDevice> audio = nullptr);
    bool ok() const { return exitCode_ == 0; }
    int exitCode() const { return exitCode_; }
    Engine& engine() { return *engine_; }
    void step(float delta) { engine_->frame(delta); }
    bool quitRequested() const;

    // The build index a run starts on: --scene, else 0 when the build list has it, else the first.
    static int startingScene(const Project& project, const Options& options);

private:
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Platform> platform_;
    std::ofstream logFile_;
    int exitCode_ = 0;
};

}  // namespace playset
