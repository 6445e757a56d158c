/*
 * Turns the command line into Options and reads the build list so that messages can name real
 * scenes. parseOptions lets the CLI library write text and switches straight into the caller's
 * Options, while numbers and the size stay as local text until their own checks pass. The checks
 * run in a fixed order and the first failure ends the call with exit code 2, so Options may be
 * partly filled by then and counts only when no code is returned. The scene check needs the
 * content directory, so that directory is checked first.
 */
#include "app/Options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/content/Project.h"

namespace playset {

std::filesystem::path contentDirOf(const Options& o) {
    return o.contentDir.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR) : std::filesystem::path(o.contentDir);
}

// Reads project.json, then opens each listed scene file for its name, so the cost grows with the
// number of scenes. A list that fails to load gives an empty result, not an exception.
std::vector<BuildScene> buildScenes(const std::filesystem::path& contentDir) {
    std::vector<BuildScene> out;
    Project project;
    try {
        project = Project::load(contentDir / "project.json");
    } catch (const std::exception&) {
        return out;
    }
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        // An empty entry is skipped but still uses up its number: with entries "", "a.json", the
        // only scene returned has index 1.
        if (project.scenes[i].empty()) continue;
        BuildScene s{static_cast<int>(i), std::filesystem::path(project.scenes[i]).stem().string(), project.scenes[i]};
        // The scene's own name, as its file gives it; the file's name when it cannot be read.
        std::ifstream in(contentDir / project.scenes[i], std::ios::binary);
        // With exceptions turned off, a missing or malformed file gives a discarded value. That is
        // not an object, so the file stem set above stays as the name.
        const auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("name") && j["name"].is_string()) s.name = j["name"].get<std::string>();
        out.push_back(std::move(s));
    }
    return out;
}

std::string listScenes(const std::vector<BuildScene>& scenes) {
    if (scenes.empty()) return "none";
    std::string s;
    for (const auto& scene : scenes) s += (s.empty() ? "" : ", ") + std::to_string(scene.index) + " " + scene.name;
    return s;
}

namespace {

// The whole text must be one decimal integer. "12x" stops before the end, "+5" and " 5" do not
// start as a number, and a value too large for long long sets ec; all of these return false. A
// minus sign is accepted, so callers check the range themselves.
bool wholeNumber(const std::string& s, long long& v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

bool number(const std::string& s, double& v) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars also accepts "inf" and "nan", which isfinite turns away. Forms such as "1e3"
    // pass.
    return !s.empty() && ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// --content as given on the command line, read before the parser runs so --help can name the
// scenes of the content it will play.
std::string contentFlag(int argc, const char* const* argv) {
    // If the flag is repeated the last one wins. A final --content with no value is ignored here
    // and left for the parser to report.
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--content" && i + 1 < argc) dir = argv[++i];
        else if (a.rfind("--content=", 0) == 0) dir = a.substr(10);
    }
    return dir;
}

std::string sceneHelp(const std::filesystem::path& contentDir) {
    const auto scenes = buildScenes(contentDir);
    if (scenes.empty()) return "Scenes: none found in " + contentDir.string() + "\n";
    std::ostringstream s;
    s << "Scenes of this build (--scene N):\n";
    for (const auto& scene : scenes) {
        char line[32];
        // An int takes at most 11 characters, so with the four spaces the text always fits in the
        // 32 bytes.
        std::snprintf(line, sizeof line, "  %3d  ", scene.index);
        s << line << scene.name << "  (" << scene.file << ")\n";
    }
    return s.str();
}

}  // namespace

std::optional<int> parseOptions(int argc, const char* const* argv, Options& o, std::ostream& out, std::ostream& err) {
    CLI::App app{"Playset: a play-set game for young children.\n"
                 "  playset [flags]                       play (a window, or --headless)\n"
                 "  playset level dump FILE.dat           print a scene save file as JSON\n"
                 "  playset level write FILE.json FILE.dat write a save file from JSON\n"
                 "  playset content ...                   the content tools (run 'playset content' for them)",
                 "playset"};
    // Numbers are taken as text and read here, so a wrong one gets a message in plain words.
    std::string size, scene, seconds, frames, seed;
    app.add_flag("--headless", o.headless, "Run without a window at a fixed 1/60 s step");
    auto* sceneOpt = app.add_option("--scene", scene, "Build index of the scene to open (listed below)")->type_name("N");
    auto* secondsOpt = app.add_option("--seconds", seconds, "Run this many seconds of game time, then exit")->type_name("S");
    auto* framesOpt = app.add_option("--frames", frames, "Run this many frames, then exit")->type_name("N");
    app.add_option("--script", o.script, "Run an input script, then exit (see docs/automation.md)")->type_name("FILE");
    app.add_flag("--keep-running", o.keepRunning, "Keep running after the script has ended");
    auto* seedOpt = app.add_option("--seed", seed, "Seed of the random generator")->type_name("N");
    app.add_option("--data-dir", o.dataDir, "Directory for save files (instead of the per-user one)")->type_name("DIR");
    app.add_option("--settings", o.settingsFile, "Settings file (instead of the per-user one)")->type_name("FILE");
    app.add_option("--log", o.logFile, "Also write the engine log to this file")->type_name("FILE");
    app.add_option("--record", o.recordFile, "Record the session as a replayable script")->type_name("FILE");
    app.add_option("--screenshot", o.screenshotFile, "Write a PNG of the last frame")->type_name("FILE");
    app.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
    app.add_flag("--no-ads", o.noAds, "Switch advertising off for the whole game");
    app.add_option("--size", size, "Window size WxH (default 1200x800)")->type_name("WxH");
    app.add_option("--content", o.contentDir, "Content directory (default: the built-in one)")->type_name("DIR");
    // Giving both --seconds and --frames makes the parse throw, and the general ParseError handler
    // below reports it.
    secondsOpt->excludes(framesOpt);
    // Unknown words are collected in remaining() instead of throwing, so the value checks can
    // speak first.
    app.allow_extras();

    const std::string helpContent = contentFlag(argc, argv);
    auto fail = [&](const std::string& message) -> std::optional<int> {
        err << "playset: " << message << "\n" << "Run 'playset --help' for the flags.\n";
        return 2;
    };
    // Help and ArgumentMismatch are both kinds of ParseError, so their handlers must come before
    // the general one or they would never run.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help() << sceneHelp(helpContent.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR) : std::filesystem::path(helpContent));
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // "--scene: 1 required TEXT missing": the flag came without its value.
        const std::string what = e.what();
        return fail(what.substr(0, what.find(':')) + " needs a value");
    } catch (const CLI::ParseError& e) {
        return fail(e.what());
    }
    if (!o.script.empty() && !o.headless) {
        // The window does not play scripts; running one there would quietly do nothing.
        err << "playset: --script runs without a window: add --headless\n";
        return 2;
    }
    if (!o.contentDir.empty()) {
        // With an error code, the filesystem tests return false on a failure such as a denied path
        // instead of throwing out of this function.
        std::error_code ec;
        const std::filesystem::path dir(o.contentDir);
        if (!std::filesystem::exists(dir, ec)) return fail("--content " + o.contentDir + ": there is no such directory");
        if (!std::filesystem::is_directory(dir, ec)) return fail("--content " + o.contentDir + ": not a directory");
        if (!std::filesystem::exists(dir / "project.json", ec))
            return fail("--content " + o.contentDir +
                        ": no project.json in it (a content directory holds project.json, scenes/ and sprites/)");
    }
    if (*sceneOpt) {
        long long n = -1;
        // The scenes' own names are read (every scene file parsed) only for a message.
        if (!wholeNumber(scene, n) || n < 0)
            return fail("--scene: expected the number of a scene (" + listScenes(buildScenes(contentDirOf(o))) +
                        "), got '" + scene + "'");
        // If the list cannot be loaded, project stays empty and `any` stays false, so the number
        // is accepted without being checked against a list. With entries "", "", "a.json", 2 is
        // known while 0 and 1 are refused.
        Project project;
        try {
            project = Project::load(contentDirOf(o) / "project.json");
        } catch (const std::exception&) {
        }
        bool any = false, known = false;
        for (std::size_t i = 0; i < project.scenes.size(); ++i) {
            any = any || !project.scenes[i].empty();
            known = known || (!project.scenes[i].empty() && static_cast<long long>(i) == n);
        }
        if (any && !known)
            return fail("--scene " + scene + ": this build has no such scene; its scenes are " +
                        listScenes(buildScenes(contentDirOf(o))));
        o.scene = static_cast<int>(n);
    }
    if (*secondsOpt) {
        double v = 0;
        // The range is tested after the parse, so "-1" reads well as a number and is then refused
        // by v < 0.
        if (!number(seconds, v) || v < 0 || v > 1e7)
            return fail("--seconds: expected a number of seconds from 0 to 10000000, got '" + seconds + "'");
        o.seconds = v;
    }
    if (*framesOpt) {
        long long v = 0;
        if (!wholeNumber(frames, v) || v < 0 || v > 1000000000000LL)
            return fail("--frames: expected a whole number of frames from 0 to 1000000000000, got '" + frames + "'");
        o.frames = v;
    }
    if (*seedOpt) {
        long long v = 0;
        // The upper limit is the largest 32-bit unsigned value, so the cast below loses nothing.
        if (!wholeNumber(seed, v) || v < 0 || v > 4294967295LL)
            return fail("--seed: expected a whole number from 0 to 4294967295, got '" + seed + "'");
        o.seed = static_cast<std::uint32_t>(v);
    }
    // After the values: a flag given no value takes the next word, and that is the message to give.
    if (!app.remaining().empty()) {
        const std::string extra = app.remaining().front();
        // Only the first leftover word is reported; its leading dash decides between the two
        // messages.
        if (extra.rfind("-", 0) == 0) return fail("unknown flag " + extra);
        return fail("unexpected '" + extra + "' (flags start with --; a value goes right after its flag)");
    }
    if (!size.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        // Exactly three conversions must succeed. "1200x800" gives 3, "1200x" gives 2, and
        // "1200x800p" gives 4 because the last %c catches trailing text. Both sides must lie from
        // 64 to 16384.
        if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384) {
            err << "playset: --size: expected WxH such as 1200x800, got '" << size << "'\n";
            return 2;
        }
        // Width, height and sizeGiven change together and only after the whole size has passed; an
        // empty --size value leaves the defaults in place.
        o.width = w;
        o.height = h;
        o.sizeGiven = true;
    }
    return std::nullopt;
}

}  // namespace playset
