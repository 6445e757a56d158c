#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>

namespace playset {

std::optional<int> parseOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err) {
    CLI::App app{"Playset: a play-set game for young children.\n"
                 "  playset [flags]                       play (a window, or --headless)\n"
                 "  playset level dump FILE.dat           print a scene save file as JSON\n"
                 "  playset level write FILE.json FILE.dat write a save file from JSON",
                 "playset"};
    std::string size;
    std::uint32_t seed = 0;
    int scene = 0;
    double seconds = 0;
    long long frames = 0;
    app.add_flag("--headless", o.headless, "Run without a window at a fixed 1/60 s step");
    auto* sceneOpt = app.add_option("--scene", scene, "Build index of the scene to open")->check(CLI::NonNegativeNumber);
    auto* secondsOpt = app.add_option("--seconds", seconds, "Run this many seconds of game time, then exit")->check(CLI::Range(0.0, 1e7));
    auto* framesOpt = app.add_option("--frames", frames, "Run this many frames, then exit")->check(CLI::Range(0LL, 1000000000000LL));
    app.add_option("--script", o.script, "Run an input script, then exit (see docs/automation.md)");
    app.add_flag("--keep-running", o.keepRunning, "Keep running after the script has ended");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random generator");
    app.add_option("--data-dir", o.dataDir, "Directory for save files (instead of the per-user one)");
    app.add_option("--settings", o.settingsFile, "Settings file (instead of the per-user one)");
    app.add_option("--log", o.logFile, "Also write the engine log to this file");
    app.add_option("--record", o.recordFile, "Record the session as a replayable script");
    app.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    app.add_flag("--no-ads", o.noAds, "Switch advertising off for the whole game");
    app.add_option("--size", size, "Window size WxH (default 1200x800)");
    app.add_option("--content", o.contentDir, "Content directory (default: the built-in one)");
    secondsOpt->excludes(framesOpt);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "playset: " << e.what() << "\n" << "Run 'playset --help' for the flags.\n";
        return 2;
    }
    if (!o.script.empty() && !o.headless) {
        // The window does not play scripts; running one there would quietly do nothing.
        err << "playset: --script runs without a window: add --headless\n";
        return 2;
    }
    if (*sceneOpt) o.scene = scene;
    if (*secondsOpt) o.seconds = seconds;
    if (*framesOpt) o.frames = frames;
    if (*seedOpt) o.seed = seed;
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384) {
            err << "playset: --size: expected WxH such as 1200x800, got '" << size << "'\n";
            return 2;
        }
        o.width = w;
        o.height = h;
        o.sizeGiven = true;
    }
    return std::nullopt;
}

}  // namespace playset
