// Writing and reading a large scene's save: 10,000 tracked objects and 10,000 hierarchy
// entries, in memory (encode / decode) and through the file (crash-safe write with its
// flushes / read and decode). The "file_bytes" counter is the size of the stream.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SaveRecord.h"
#include "game/persistence/SaveFile.h"

using namespace playset::persistence;

namespace {

using bench::bigRecord;

// The record is built on the first call and kept until exit, so all the benchmarks here work on
// the same data and later calls only return a reference.
const MyLevelData& record() {
    static const MyLevelData d = bigRecord();
    return d;
}

// A scratch directory for the file benchmarks, removed when the program ends.
struct ScratchDirectory {
    ScratchDirectory() {
        std::string base = (std::filesystem::temp_directory_path() / "playset-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // path is taken only afterwards.
        if (::mkdtemp(base.data()) == nullptr) std::abort();
        path = base;
    }
    ~ScratchDirectory() {
        // With an error code, remove_all reports a failed removal instead of throwing, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

// The save and load benchmarks share one directory, made on the first call and removed at normal
// exit.
std::filesystem::path benchDirectory() {
    static const ScratchDirectory dir;
    return dir.path;
}

void BM_EncodeRecord(benchmark::State& state) {
    std::size_t size = 0;
    for (auto _ : state) {
        auto bytes = toNrbf(record());
        size = bytes.value().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeRecord)->Unit(benchmark::kMicrosecond);

void BM_DecodeRecord(benchmark::State& state) {
    // Encoded once before the loop, so only decoding is timed.
    const auto bytes = toNrbf(record()).value();
    for (auto _ : state) {
        auto back = fromNrbf(bytes);
        if (!back) state.SkipWithError(back.error().describe().c_str());
        benchmark::DoNotOptimize(back);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeRecord)->Unit(benchmark::kMicrosecond);

void BM_SaveLevelFile(benchmark::State& state) {
    const auto dir = benchDirectory();
    for (auto _ : state) {
        // The name never changes, so rounds after the first save over the previous round's file.
        auto r = saveLevel(dir, "Bench Scene", record());
        if (!r) state.SkipWithError(r.error().describe().c_str());
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(saveFilePath(dir, "Bench Scene")));
}
BENCHMARK(BM_SaveLevelFile)->Unit(benchmark::kMicrosecond);

void BM_LoadLevelFile(benchmark::State& state) {
    const auto dir = benchDirectory();
    // Writes its own file first, so this benchmark also works when a filter runs it alone.
    if (auto r = saveLevel(dir, "Bench Scene", record()); !r) {
        state.SkipWithError(r.error().describe().c_str());
        return;
    }
    for (auto _ : state) {
        auto r = loadLevel(dir, "Bench Scene");
        // Loading can fail with an error or succeed with an empty value; both count as failure
        // here.
        if (!r || !r.value()) state.SkipWithError("the save did not load");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LoadLevelFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
