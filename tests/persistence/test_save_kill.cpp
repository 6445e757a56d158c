// A save killed at any moment: the file holds the old record or the new one, never part of
// either, and the data directory is left clean.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

#include "game/persistence/SaveFile.h"

using namespace playset::persistence;
namespace fs = std::filesystem;

namespace {

MyLevelData record(std::int32_t size, float camera) {
    MyLevelData d(size, size, 2, 2, 2);
    for (std::int32_t i = 0; i < size; ++i) {
        const auto k = static_cast<std::size_t>(i);
        d.arrayOfPositionsX[k] = camera + static_cast<float>(i) * 0.25f;
        d.arrayOfPositionsY[k] = -static_cast<float>(i);
        d.arrayOfLocalScaleX[k] = 1.0f;
        d.arrayOfBaseSortingOrder[k] = i;
        d.arrayOfSortingLayerName[k] = i % 3 ? "Default" : "Character_Layer";
        d.arrayOfIsAllowToDrag[k] = i % 2 == 0;
        d.arrayOfActiveStatus[k] = true;
        d.arrayOfStructure[k] = {i, i - 1};
    }
    d.CameraX = camera;
    return d;
}

std::optional<std::vector<std::uint8_t>> bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The save runs in a child; the parent kills it (or sees it finish first). The record is
// encoded before the fork: what a kill can harm is the file, and a child that allocates little
// starts quickly (each page it writes is copied, many under the sanitizers).
pid_t saveInChild(const fs::path& dir, const std::vector<std::uint8_t>& encoded) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = writeFileAtomically(saveFilePath(dir, "Ice Cream Factory"), encoded).ok();
        std::_Exit(ok ? 0 : 1);
    }
    return pid;
}

TEST(SaveKill, AKilledSaveLeavesTheOldOrTheNewRecordAndNoStrayFiles) {
    std::string base = (fs::temp_directory_path() / "playset-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    const fs::path dir = base;
    const fs::path file = dir / "Ice Cream Factory.dat";

    // Two records of different lengths, so that a mix or a cut of either is never one of them.
    const MyLevelData a = record(400, 1.0f), b = record(500, 2.0f);
    const auto bytesA = toNrbf(a).value(), bytesB = toNrbf(b).value();

    // How long a save takes here, beyond starting and ending a child, so that the kills land
    // all over it.
    auto childTakes = [&](bool save, int i) {
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = save ? saveInChild(dir, i % 2 ? bytesB : bytesA) : ::fork();
        if (pid == 0) std::_Exit(0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> empty, saving;
    for (int i = 0; i < 5; ++i) {
        empty.push_back(childTakes(false, i));
        saving.push_back(childTakes(true, i));
    }
    std::sort(empty.begin(), empty.end());
    std::sort(saving.begin(), saving.end());
    const double window = 1.25 * std::max(100.0, saving[2] - empty[2]);

    std::mt19937 rng(20261224u);
    std::uniform_real_distribution<double> delay(0.0, window);
    int keptOld = 0, wroteNew = 0, finished = 0, leftStray = 0;
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a fork of this test program and the end of the child take some 40 ms
    // (the parent's large mappings), so that build kills fewer; the plain build kills a thousand.
    constexpr int kKills = 200;
#else
    constexpr int kKills = 1000;
#endif
    for (int i = 0; i < kKills; ++i) {
        const auto before = bytesOf(file);
        ASSERT_TRUE(before.has_value());
        const bool nowA = *before == bytesA;
        const auto& nextBytes = nowA ? bytesB : bytesA;

        const pid_t pid = saveInChild(dir, nextBytes);
        ASSERT_GT(pid, 0);
        const double wait = delay(rng);
        ::usleep(static_cast<useconds_t>(wait));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "kill " << i << ": the save failed on its own";
            ++finished;
        }

        const auto after = bytesOf(file);
        ASSERT_TRUE(after.has_value()) << "kill " << i << ": the save file is gone";
        if (*after == *before) ++keptOld;
        else if (*after == nextBytes) ++wroteNew;
        else FAIL() << "kill " << i << " after " << wait << " us: the file is neither record (" << after->size() << " bytes)";
    
        if (entries(dir) != std::set<std::string>{file.filename().string()}) ++leftStray;
        // The game opens the scene again: its save loads, and nothing else is in the directory.
        auto back = loadLevel(dir, "Ice Cream Factory");
        ASSERT_TRUE(back.ok() && back.value().has_value()) << "kill " << i << ": " << (back.ok() ? "" : back.error().describe());
        ASSERT_EQ(entries(dir), std::set<std::string>{file.filename().string()}) << "kill " << i;
    }
    // And saves it once more, whole.
    ASSERT_TRUE(saveLevel(dir, "Ice Cream Factory", a).ok());
    EXPECT_EQ(entries(dir), std::set<std::string>{file.filename().string()});

    std::cout << "[ kill test ] " << kKills << " kills within " << static_cast<int>(window) << " us of starting a save: "
              << keptOld << " kept the old record, " << wroteNew << " held the new one (" << finished
              << " saves finished before the kill), " << leftStray
              << " left a named temporary file until the scene was opened again\n";
    // The kills landed before and after the moment the new record takes the old one's place.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(wroteNew, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
