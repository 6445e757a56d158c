#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace playset {

// The command line of build/playset.
struct Options {
    bool headless = false;
    std::optional<int> scene;  // build index; none: the starting scene
    std::optional<double> seconds;
    std::optional<long long> frames;
    std::string script;
    bool keepRunning = false;
    std::optional<std::uint32_t> seed;
    bool noAds = false;
    std::string dataDir;
    std::string settingsFile;
    std::string logFile;
    std::string recordFile;
    std::string screenshotFile;
    bool fullscreen = false;
    int width = 1200, height = 800;
    bool sizeGiven = false;  // --size was on the command line
    std::string contentDir;
};

// The content directory a run plays: --content, else the built-in one.
std::filesystem::path contentDirOf(const Options& options);

// A scene of the build list (project.json), with the name its scene file gives it.
struct BuildScene {
    int index = 0;
    std::string name;
    std::string file;  // relative to the content directory
};
// Empty when the build list cannot be read.
std::vector<BuildScene> buildScenes(const std::filesystem::path& contentDir);
// "2 Factory, 3 Sandbox", or "none".
std::string listScenes(const std::vector<BuildScene>& scenes);

// Parses argv. Returns the exit code to stop with (0 after --help, 2 for a bad flag), or none
// to go on; messages go to `out` / `err`.
std::optional<int> parseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err);

}  // namespace playset
