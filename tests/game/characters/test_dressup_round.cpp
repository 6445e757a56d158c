// The dress-up room played by a script through the real binary: the bar opens, a child is
// pulled out, stood on the floor and the bench, dressed in a dress, gloves and shoes, put back,
// the balloon flown and the bar closed; every expectation of the script must hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DressUpRound, TheScriptedRoundRunsToItsEnd) {
    const fs::path dir = fs::temp_directory_path() / ("playset_dressup_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + PLAYSET_BINARY +
                            "' --headless --script '" + PLAYSET_TEST_DIR +
                            "/fixtures/characters_dressup_round.txt' --data-dir data --settings data/settings.json 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    const int status = ::pclose(p);
    const bool pictures = fs::exists(dir / "dressup_dressed.png") && fs::exists(dir / "dressup_end.png");
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_TRUE(pictures);
}

}  // namespace
