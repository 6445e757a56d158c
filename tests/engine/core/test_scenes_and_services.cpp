// Scene changes by build index, nodes that survive them, and the services game code leans on.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "support/World.h"

namespace playset {
namespace {

using test::World;
namespace fs = std::filesystem;

EngineConfig fixtureContent() {
    EngineConfig c;
    c.contentDir = fs::path(PLAYSET_TEST_DIR) / "fixtures" / "core_content";
    return c;
}

TEST(Scenes, LoadByIndexHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
    World w(R"({"name": "start", "nodes": [{"name": "Music"}, {"name": "Toy"}]})", fixtureContent());
    w->dontDestroyOnLoad(w.node("/Music"));
    // A Ref turns false once its node is destroyed, so the test can still ask about the toy after
    // the old scene has gone; a plain pointer would dangle.
    Ref<Node> toy(w.node("/Toy"));
    w->loadScene(2);
    EXPECT_EQ(w->activeSceneName(), "start");  // nothing changes inside the frame that asked
    EXPECT_TRUE(toy);
    w.frames(1);
    EXPECT_EQ(w->activeSceneName(), "Garden");
    EXPECT_EQ(w->activeSceneIndex(), 2);
    EXPECT_FALSE(toy);
    EXPECT_NE(w->find("Tree"), nullptr);
    EXPECT_NE(w->find("Music"), nullptr);
    // A second change checks that surviving is not used up by the first load: Music stays again,
    // while Tree, which came with scene 2 and was not marked, goes.
    w->loadScene(0);
    w.frames(1);
    EXPECT_EQ(w->activeSceneName(), "Hall");
    EXPECT_NE(w->find("Music"), nullptr);
    EXPECT_EQ(w->find("Tree"), nullptr);
    EXPECT_NE(w->mainCamera(), nullptr);
}

TEST(Scenes, AFailedOrMissingLoadIsLoggedAndTheSceneStays) {
    for (int index : {3, 1, 9, -1}) {  // broken file, empty slot, past the end, negative
        SCOPED_TRACE(index);
        // Each index gets a world of its own, so the last log line belongs to this index and not
        // to the one before.
        World w(R"({"name": "start", "nodes": [{"name": "Toy"}]})", fixtureContent());
        w->loadScene(index);
        w.frames(1);
        EXPECT_EQ(w->activeSceneName(), "start");
        EXPECT_NE(w->find("Toy"), nullptr);
        ASSERT_FALSE(w->log().lines().empty());
        EXPECT_NE(w->log().lines().back().find("error"), std::string::npos) << w->log().lines().back();
        // loadScene puts the failure in the log, since the load runs after the call has returned;
        // loadSceneNow still has its caller and throws.
        EXPECT_THROW(w->loadSceneNow(index), std::exception);
    }
}

TEST(Services, RandomIsHalfOpenForIntegersAndReplaysFromItsSeed) {
    // Equal seeds give equal sequences only while both are drawn from in step, so each draw from a
    // in the first loop is paired with one from b.
    Random a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.Range(-2, 3);
        EXPECT_EQ(v, b.Range(-2, 3));
        EXPECT_GE(v, -2);
        EXPECT_LT(v, 3);
        seen.insert(v);
    }
    // The range holds -2, -1, 0, 1 and 2; the end, 3, is left out. 2000 draws are ample to meet
    // all five.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(a.Range(4, 4), 4);  // an empty range gives its start
    for (int i = 0; i < 1000; ++i) {
        const float f = a.Range(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
}

TEST(Services, ALongSessionKeepsTheLatestLogLinesAndHandsEveryLineToTheSink) {
    Log log;
    std::size_t sunk = 0;
    log.sink = [&](const std::string&) { ++sunk; };
    // Over twice the limit, so lines must be dropped whatever the limit is: with a limit of 100,
    // 207 lines are written and at least 107 go.
    const std::size_t written = Log::kKeptLines * 2 + 7;
    for (std::size_t i = 0; i < written; ++i) log.info("line " + std::to_string(i));

    EXPECT_EQ(sunk, written);
    EXPECT_EQ(log.total(), written);
    EXPECT_LE(log.lines().size(), Log::kKeptLines);
    EXPECT_EQ(log.dropped() + log.lines().size(), written);
    // Kept lines are the latest, in order, and numbered from dropped().
    EXPECT_EQ(log.lines().back(), "line " + std::to_string(written - 1));
    EXPECT_EQ(log.lines().front(), "line " + std::to_string(log.dropped()));
    EXPECT_TRUE(log.contains("line " + std::to_string(written - 1)));
    EXPECT_FALSE(log.contains("line 0"));  // the very first line is gone
}
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("playset_settings_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The nested folder is not made here, so in the restart test the first save has to create
        // it.
        file = dir / "nested" / "settings.json";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir, file;
};

TEST_F(SettingsFile, ValuesSurviveARestart) {
    {
        // Destroyed before the second Settings opens the file, so the values below must have come
        // from disk.
        Settings s(file);
        s.setInt("FirstTime", 1);
        s.setFloat("volume", 0.25f);
        s.setString("lang", "de");
        s.deleteKey("nothing");
    }
    Settings s(file);
    EXPECT_EQ(s.getInt("FirstTime"), 1);
    EXPECT_EQ(s.getFloat("volume"), 0.25f);
    EXPECT_EQ(s.getString("lang"), "de");
    EXPECT_EQ(s.getInt("missing", 7), 7);
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST_F(SettingsFile, ADamagedFileIsKeptAsideNotOverwritten) {
    fs::create_directories(file.parent_path());
    { std::ofstream(file) << "{\"FirstTime\": 1,"; }
    Settings s(file);
    EXPECT_NE(s.loadError().find("settings.json"), std::string::npos);
    EXPECT_FALSE(s.hasKey("FirstTime"));
    s.setInt("FirstTime", 2);
    std::ifstream kept(file.string() + ".broken");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "{\"FirstTime\": 1,");
    // Read through a second Settings while s is still alive, so setInt must have written the file
    // itself rather than leaving it to the destructor.
    EXPECT_EQ(Settings(file).getInt("FirstTime"), 2);
}

TEST(Services, DataDirectoryFollowsTheConfigurationAndXdg) {
    EngineConfig c;
    c.dataDir = "/tmp/playset-test-data";
    Engine e(c);
    EXPECT_EQ(e.dataDirectory(), fs::path("/tmp/playset-test-data"));
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may make the pointer from getenv invalid; after that, old only
    // tells whether the variable was set at all.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-elsewhere", 1);
    EXPECT_EQ(defaultDataDirectory(), fs::path("/tmp/xdg-elsewhere/playset"));
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace playset
