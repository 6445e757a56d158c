// The whole round through the real program: menu, selection, the sandbox and the house played,
// the game closed in the house and opened again, both scenes found as the child left them, and
// the save files read back by `playset level dump`.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int code;
    std::string out;
};

Outcome runGame(const fs::path& dir, const std::string& args) {
    const std::string cmd = "cd '" + dir.string() + "' && '" + PLAYSET_BINARY + "' " + args + " 2>&1";
    Outcome r{-1, {}};
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

nlohmann::json starBlock(const fs::path& dump) {
    std::ifstream in(dump);
    const auto j = nlohmann::json::parse(in);
    for (const auto& n : j["nodes"])
        if (n["name"] == "StarBlock") return n;
    return nullptr;
}

TEST(ShellRound, TwoScenesPlayedClosedAndReopenedAreAsTheChildLeftThem) {
    const fs::path dir = fs::temp_directory_path() / ("playset_shell_round_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string scripts = std::string(PLAYSET_TEST_DIR) + "/fixtures/scripts/";
    const std::string flags = " --headless --data-dir data --settings data/settings.json";

    Outcome play = runGame(dir, "--script '" + scripts + "shell_round_play.txt'" + flags);
    ASSERT_EQ(play.code, 0) << play.out;
    EXPECT_EQ(play.out.find("error"), std::string::npos) << play.out;
    EXPECT_TRUE(fs::exists(dir / "data/Sandbox.dat"));
    EXPECT_TRUE(fs::exists(dir / "data/House.dat")) << "closing the game in the house keeps it";
    EXPECT_FALSE(fs::exists(dir / "data/1.SelectionScene.dat"));

    Outcome reopen = runGame(dir, "--script '" + scripts + "shell_round_reopen.txt'" + flags);
    ASSERT_EQ(reopen.code, 0) << reopen.out;
    const auto before = starBlock(dir / "sandbox_before.json"), after = starBlock(dir / "sandbox_after.json");
    ASSERT_FALSE(before.is_null());
    EXPECT_NE(before["path"], "/Shelf/Spot0/StarBlock") << "the toy was carried off its shelf";
    EXPECT_EQ(after["path"], before["path"]);
    for (int i = 0; i < 2; ++i)
        EXPECT_NEAR(after["position"][i].get<float>(), before["position"][i].get<float>(), 1e-3f);

    for (const char* scene : {"Sandbox", "House"}) {
        Outcome dump = runGame(dir, std::string("level dump data/") + scene + ".dat");
        ASSERT_EQ(dump.code, 0) << dump.out;
        const auto j = nlohmann::json::parse(dump.out);
        // The house's dress keeps what it shows; the sandbox has nothing to wear and keeps the
        // thirteen members alone.
        const bool dressable = std::string(scene) == "House";
        EXPECT_EQ(j.size(), dressable ? 14u : 13u) << scene;
        EXPECT_TRUE(j.contains("arrayOfStructure")) << scene;
        if (dressable) {
            ASSERT_TRUE(j.contains("arrayOfOutfits")) << scene;
            EXPECT_EQ(j["arrayOfOutfits"].size(), 3 * j["arrayOfPositionsX"].size()) << scene;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
