/*
 * Runs the game without a window, at a fixed step, in up to three stages: an optional script, then
 * extra frames by count, time or until quit, then an optional screenshot. The script is parsed
 * before the session exists, because its seed, scene and screen size are folded into the options
 * the session is built from. After that the script player decides the length of each step until it
 * has none left. A failed stage returns its exit code at once, so later stages do not run.
 */
#include "app/HeadlessRunner.h"

#include <cmath>
#include <iostream>

#include "app/Runners.h"
#include "app/Script.h"
#include "app/Session.h"
#include "backend/Screenshot.h"
#include "game/persistence/SaveFile.h"

namespace playset {

namespace {

// A script is text written by a person or the recorder; anything near this size is a mistake.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{64} << 20;

// Reads and checks the script, and folds its seed / scene / screen into the options.
// Returns 0 to go on, else the exit code.
int prepare(Options& o, script::Script& s, std::ostream& err) {
    auto bytes = persistence::readWholeFile(o.script, kMaxScriptBytes);
    if (!bytes) {
        err << "playset: --script: " << bytes.error().describe() << "\n";
        return 2;
    }
    const auto& b = bytes.value();
    // A view into the bytes just read, not a copy: `bytes` has to outlive every use of `text`.
    const std::string_view text(reinterpret_cast<const char*>(b.data()), b.size());
    const std::filesystem::path contentDir = o.contentDir.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR)
                                                                  : std::filesystem::path(o.contentDir);
    Project project;
    // The project is optional: without project.json the parser gets a null pointer. A project.json
    // that exists but will not load gives 1, while a faulty script gives 2.
    const bool haveProject = std::filesystem::exists(contentDir / "project.json");
    if (haveProject) {
        try {
            project = Project::load(contentDir / "project.json");
        } catch (const std::exception& e) {
            err << "playset: " << e.what() << "\n";
            return 1;
        }
    }
    script::ParseError pe;
    if (!script::parse(text, haveProject ? &project : nullptr, s, pe)) {
        err << "playset: " << o.script << ":" << pe.line << ": " << pe.message << "\n";
        return 2;
    }
    auto conflict = [&](int line, const std::string& what, const std::string& flag) {
        err << "playset: " << o.script << ":" << line << ": " << what << ", but " << flag
            << " says otherwise; drop one of them\n";
        return 2;
    };
    // A flag may repeat what the script says but not contradict it: with seed 7 in the script,
    // --seed 7 runs and --seed 8 stops with 2. The scene and the screen size follow the same rule.
    if (s.seed) {
        if (o.seed && *o.seed != *s.seed)
            return conflict(s.seedLine, "the script sets seed " + std::to_string(*s.seed), "--seed " + std::to_string(*o.seed));
        o.seed = s.seed;
    }
    if (s.scene) {
        if (o.scene && *o.scene != *s.scene)
            return conflict(s.sceneLine, "the script starts on scene " + std::to_string(*s.scene),
                            "--scene " + std::to_string(*o.scene));
        o.scene = s.scene;
    }
    // Width and height hold values even when no --size was given, so sizeGiven tells whether there
    // is a flag to conflict with. The height is read without a test of its own, so the parser must
    // set both or neither.
    if (s.screenWidth) {
        if (o.sizeGiven && (o.width != *s.screenWidth || o.height != *s.screenHeight))
            return conflict(s.screenLine,
                            "the script sets the screen to " + std::to_string(*s.screenWidth) + "x" +
                                std::to_string(*s.screenHeight),
                            "--size " + std::to_string(o.width) + "x" + std::to_string(o.height));
        o.width = *s.screenWidth;
        o.height = *s.screenHeight;
    }
    return 0;
}

}  // namespace

int runHeadless(const Options& options, std::ostream& out, std::ostream& err) {
    // prepare writes into this copy, since the caller's options are const, and the session must be
    // built from the copy after that.
    Options o = options;
    script::Script s;
    if (!o.script.empty())
        if (int code = prepare(o, s, err)) return code;

    Session session(o, out, err);
    if (!session.ok()) return session.exitCode();

    constexpr float kStep = 1.0f / 60.0f;
    if (!o.script.empty()) {
        script::Player player(session, s, o.script, err);
        while (auto delta = player.advance()) session.step(*delta);
        // A failure in the script is tested before a quit, so it sets the exit code even if the
        // game was also asked to close.
        if (player.exitCode() != 0) return player.exitCode();
        // A quit during the script ends the run here, before any extra frames or the screenshot.
        if (player.quitRequested() || session.quitRequested()) {
            session.closeGame();
            return 0;
        }
    }
    if (o.seconds || o.frames) {
        // --frames wins when both are given. Seconds are rounded to whole frames, so 2.51 s is
        // 150.6 and becomes 151. These frames come on top of those the script played, and a quit
        // request is looked at before each one.
        const long long frames = o.frames ? *o.frames : std::llround(*o.seconds * 60.0);
        for (long long i = 0; i < frames && !session.quitRequested(); ++i) session.step(kStep);
    } else if (o.keepRunning) {
        while (!session.quitRequested()) session.step(kStep);
    }
    if (session.quitRequested()) session.closeGame();
    if (!o.screenshotFile.empty()) {
        std::string why;
        if (!backend::writeScreenshot(session.engine(), o.screenshotFile, &why)) {
            err << "playset: --screenshot: " << (why.empty() ? "cannot write " + o.screenshotFile : why) << "\n";
            return 1;
        }
    }
    return 0;
}

int runHeadless(const Options& options) { return runHeadless(options, std::cout, std::cerr); }

}  // namespace playset
