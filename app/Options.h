#pragma once
#include <cstdint>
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

// Parses argv. Returns the exit code to stop with (0 after --help, 2 for a bad flag), or none
// to go on; messages go to `out` / `err`.
std::optional<int> parseOptions(int argc, const char* const* argv, Options& options, std::ostream& out,
                                std::ostream& err);

}  // namespace playset
