// The whole factory played through by a script, the way a child would, with the real binary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FactoryRound, EveryStationAnswersAndTheScriptRunsToItsEnd) {
    const fs::path dir = fs::temp_directory_path() / ("playset_round_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The cd makes the relative data and settings paths land in the scratch directory, and 2>&1
    // brings stderr into the pipe.
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + PLAYSET_BINARY +
                            "' --headless --script '" + PLAYSET_TEST_DIR +
                            "/fixtures/scripts/factory_round.txt' --data-dir data --settings data/settings.json 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    // Gives a wait status, not an exit code, so it is unpacked below.
    const int status = ::pclose(p);
    // Removed before the checks, so a failing one leaves no directory behind.
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // Case-sensitive: a lowercase "error" anywhere in the output fails the test even when the exit
    // code is 0.
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

}  // namespace
