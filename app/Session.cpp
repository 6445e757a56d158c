/*
 * Builds an engine from the run's options, opens a scene in it, and then passes frames, scene
 * loads and clicks through to it, telling an optional recorder about each. Construction has two
 * stages: the engine comes first, then the starting scene, and the recorder is opened only once
 * that scene has loaded. A failure in either stage prints to the error stream and sets an exit
 * code instead of throwing: 2 when the log or record file cannot be opened, 1 when the engine or
 * scene fails.
 */
#include "app/Session.h"

#include <iostream>

#include "app/Recorder.h"
#include "engine/ui/UIElements.h"

namespace playset {

namespace {
// Quits by flag; opening a URL from a headless run is only logged.
class HeadlessPlatform : public RecordingPlatform {};
}  // namespace

// An explicit choice is returned unchecked; openStartingScene() does the range test. Otherwise the
// first scene with a non-empty name wins: for names "", "A", "B" the result is 1. With no usable
// scene it returns 0, which openStartingScene() then refuses.
int Session::startingScene(const Project& project, const Options& options) {
    if (options.scene) return *options.scene;
    if (!project.scenes.empty() && !project.scenes[0].empty()) return 0;
    for (std::size_t i = 0; i < project.scenes.size(); ++i)
        if (!project.scenes[i].empty()) return static_cast<int>(i);
    return 0;
}

Session::Session(const Options& options, std::ostream& out, std::ostream& err, std::shared_ptr<Platform> platform,
                 std::shared_ptr<AudioDevice> audio)
    : Session(options, out, err, std::move(platform), std::move(audio), SceneLater{}) {
    if (ok()) openStartingScene();
}

// Stops short of loading a scene, so the caller must call openStartingScene() before stepping. An
// early return here leaves engine_ null.
Session::Session(const Options& options, std::ostream& out, std::ostream& err, std::shared_ptr<Platform> platform,
                 std::shared_ptr<AudioDevice> audio, SceneLater)
    : options_(options), err_(err) {
    EngineConfig cfg;
    if (!options.contentDir.empty()) cfg.contentDir = options.contentDir;
    cfg.dataDir = options.dataDir.empty() ? defaultDataDirectory() : std::filesystem::path(options.dataDir);
    cfg.settingsFile = options.settingsFile.empty() ? defaultSettingsFile() : std::filesystem::path(options.settingsFile);
    if (options.seed) cfg.seed = *options.seed;
    cfg.adsEnabled = !options.noAds;
    cfg.screen = ScreenSize{options.width, options.height};
    platform_ = platform ? platform : std::make_shared<HeadlessPlatform>();
    cfg.platform = platform_;
    cfg.audio = audio;
    if (!options.logFile.empty()) {
        logFile_.open(options.logFile, std::ios::trunc);
        if (!logFile_) {
            err << "playset: --log: cannot write " << options.logFile << "\n";
            exitCode_ = 2;
            return;
        }
    }
    try {
        engine_ = std::make_unique<Engine>(cfg);
    } catch (const std::exception& e) {
        err << "playset: " << e.what() << "\n";
        exitCode_ = 1;
        return;
    }
    // The sink keeps a reference to `out`, so that stream must outlive the engine.
    engine_->log().sink = [this, &out](const std::string& line) {
        // Each line as it happens, also into a pipe or a file: a watcher (or a crash) sees it.
        out << line << "\n" << std::flush;
        if (logFile_) logFile_ << line << "\n" << std::flush;
    };
}

bool Session::openStartingScene() {
    if (!ok()) return false;
    const Options& options = options_;
    std::ostream& err = err_;
    const int scene = startingScene(engine_->project(), options);
    const auto& built = engine_->project().scenes;
    // An empty name is a gap in the build list and is refused just like an index out of range:
    // with two scenes, both -1 and 2 end up here.
    if (scene < 0 || static_cast<std::size_t>(scene) >= built.size() || built[static_cast<std::size_t>(scene)].empty()) {
        const auto scenes = buildScenes(contentDirOf(options));
        if (scenes.empty())
            err << "playset: no scenes to play: " << (contentDirOf(options) / "project.json").string()
                << " lists none\n";
        else
            err << "playset: there is no scene " << scene << " in this build; its scenes are " << listScenes(scenes)
                << "\n";
        exitCode_ = 1;
        return false;
    }
    try {
        engine_->loadSceneNow(scene);
    } catch (const std::exception& e) {
        err << "playset: cannot open scene " << scene << ": " << e.what() << "\n";
        exitCode_ = 1;
        return false;
    }
    if (!options.recordFile.empty()) {
        std::string why;
        recorder_ = Recorder::open(options.recordFile, *engine_, options, why);
        if (!recorder_) {
            err << "playset: --record: " << why << "\n";
            exitCode_ = 2;
            return false;
        }
    }
    return true;
}

Session::~Session() {
    // The recorder finishes while the engine it was opened on still exists.
    if (recorder_) recorder_->finish();
    // The engine goes first: what its scene still says while it is taken down (a contact that
    // ends as a collider goes) reaches a log file that is still open.
    engine_.reset();
}

// Needs a session whose engine was built, as engine_ is not checked. The recorder runs second, so
// it sees the state the frame left behind.
void Session::step(float delta) {
    engine_->frame(delta);
    if (recorder_) recorder_->afterFrame(*engine_, delta);
}

// A failed load fills `error` and leaves exitCode_ alone, so the caller decides whether the run
// ends. Only loads that succeed are recorded.
bool Session::loadScene(int buildIndex, std::string& error) {
    try {
        engine_->loadSceneNow(buildIndex);
    } catch (const std::exception& e) {
        error = "cannot open scene " + std::to_string(buildIndex) + ": " + e.what();
        return false;
    }
    if (recorder_) recorder_->sceneLoaded(buildIndex);
    return true;
}

void Session::click(Button& button) {
    // The path is read before the click runs, since a click handler may change the scene tree.
    if (recorder_) recorder_->clicked(button.node()->path());
    engine_->ui().click(button);
}

void Session::closeGame() {
    if (engine_) engine_->quitting();
}

// A platform passed in that does not derive from RecordingPlatform makes the cast null, so this
// reports false.
bool Session::quitRequested() const {
    auto* rec = dynamic_cast<RecordingPlatform*>(platform_.get());
    return rec && rec->quitRequested;
}

}  // namespace playset
