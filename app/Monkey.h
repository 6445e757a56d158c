#pragma once
// The monkey: plays the game like a small child, as fast as it can, through the engine's real
// input path (taps, long drags, drags that start on toys and stations, double taps, several
// fingers, cancelled touches, the mouse, the back key, the tablet turned mid-drag), and checks
// between its gestures what a child would notice. Deterministic for a seed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/Options.h"

namespace playset {

class Engine;
class RecordingPlatform;

namespace monkey {

struct Config {
    std::uint32_t seed = 1;
    long long events = 10000;
    // Build indices played in turn, `visitEvents` events each; empty: whatever scene is open.
    std::vector<int> scenes;
    long long visitEvents = 25000;
    // A checkpoint (all fingers up, then the checks) every this many events, and at the end.
    long long checkEvery = 2000;
    int width = 1200, height = 800;
    // Known faults fail the run too.
    bool strict = false;
    // No progress lines, only faults and the summary.
    bool quiet = false;
};

// One kind of fault in one scene, as first seen.
struct Fault {
    std::string check;   // "pan-lock", "node-growth", ... (see Monkey.cpp)
    std::string detail;  // what was found, in words
    long long event = 0; // the number of monkey events before it was seen
    int scene = -1;      // build index
    bool known = false;  // on the list of faults being mended elsewhere
    long long count = 1; // checkpoints (or frames) at which it was seen
};

// A checkpoint's measurements.
struct Sample {
    long long event = 0;
    int scene = -1;
    std::size_t nodes = 0;
    std::size_t heapBytes = 0;  // heap in use (the allocator's count, or the sanitizer's)
    std::size_t rssBytes = 0;
    std::size_t logLines = 0;
};

struct Report {
    long long events = 0;
    std::map<int, long long> eventsPerScene;
    std::vector<Fault> faults;
    std::vector<Sample> samples;
    std::uint64_t trace = 0;  // digest of every event sent: equal runs send equal events
    std::uint64_t state = 0;  // digest of the scene's dump at the end
    bool stoppedEarly = false;
    // 0: no fault (known ones allowed unless strict); 3: a check failed.
    int exitCode() const;
    const Fault* firstFailure() const;
};

// What the monkey needs of a running game: its engine, one frame, opening a scene by build
// index (false with the reason), and the platform whose quit flag a child can set.
struct Host {
    Engine& engine;
    std::function<void(float)> step;
    std::function<bool(int, std::string&)> loadScene;
    RecordingPlatform* platform = nullptr;
};

// Plays `config.events` events on the host. Progress and the summary go to `out`, each fault
// (with seed and event number) to `err` as it is found.
Report play(Host& host, const Config& config, std::ostream& out, std::ostream& err);

// A whole run as `playset monkey` makes it: a headless session from `options` (content, data
// directory, screen, --record, --log; its scene and seed come from `config`), then play().
// Gives no report when the game cannot start (the reason is on `err`).
std::optional<Report> playHeadless(const Config& config, Options options, std::ostream& out, std::ostream& err);

// A check that fails today for a fault that is being mended elsewhere. The run reports it and
// goes on; it fails the run only with --strict. Remove an entry when its fix lands.
struct KnownFault {
    const char* check;
    int scene;  // build index; -1: any scene
    const char* why;
};
const std::vector<KnownFault>& knownFaults();

// `playset monkey --seed N --events K [--scene N | --all-scenes] ...`: exit 0 clean, 3 a check
// failed, 1 the game could not run, 2 a bad flag.
int runMonkey(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace monkey
}  // namespace playset
