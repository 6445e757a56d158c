// The playground and the shop (and the factory's paint machine) played through by scripts, the
// way a child would, with the real binary: every ride, the board, the tip, a pencil, every machine.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

class Round : public ::testing::TestWithParam<const char*> {};

TEST_P(Round, EveryPartAnswersAndTheScriptRunsToItsEnd) {
    const std::string name = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("playset_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + PLAYSET_BINARY + "' --headless --script '" +
                            PLAYSET_TEST_DIR + "/fixtures/scripts/" + name +
                            ".txt' --data-dir data --settings data/settings.json 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Round, ::testing::Values("playground_round", "shop_round"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
