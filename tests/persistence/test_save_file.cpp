// The save file's place and its crash-safe replacement.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

#include "game/persistence/SaveFile.h"

using namespace playset::persistence;
namespace fs = std::filesystem;

namespace {

// Checks that scene records are saved under escaped names inside one directory, load back
// unchanged and survive a save that fails or dies part way. The fixture gives each test using it a
// fresh temporary tree, with the data directory one level below the top so that a name escaping
// through ".." shows up beside it. Tests compare raw bytes and directory listings as well as
// loaded values, because a stray temporary file would not show in a result. Where an old save must
// outlive a failure, its bytes are read first and compared afterwards.
class SaveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string base = (fs::temp_directory_path() / "playset-save-XXXXXX").string();
        // mkdtemp replaces the X's in place, so base names the real directory only after this
        // call. A failure is fatal and the test body is then skipped.
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        base_ = base;
        dir_ = base_ / "data";
        fs::create_directory(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights are restored first, since files cannot be removed from a directory without
        // write permission. Errors go to ec, so a failed clean-up does not throw.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base_, ec);
    }

    // Directory iteration has no fixed order; a set makes the listing comparable. Subdirectories
    // are named but not entered.
    std::set<std::string> entries(const fs::path& dir) const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        return names;
    }

    // A missing file gives an empty vector, just as an empty file does.
    static std::vector<std::uint8_t> bytesOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Entries vary with the index so that shifted elements show up: record(3, 1.0f) has X
    // positions 0, 0.5 and 1 and structure pairs {0, -1}, {1, 0} and {2, 1}.
    static MyLevelData record(std::int32_t size, float camera) {
        MyLevelData d(size, size, 1, 1, 1);
        for (std::int32_t i = 0; i < size; ++i) {
            d.arrayOfPositionsX[static_cast<std::size_t>(i)] = static_cast<float>(i) * 0.5f;
            d.arrayOfSortingLayerName[static_cast<std::size_t>(i)] = "Default";
            d.arrayOfStructure[static_cast<std::size_t>(i)] = {i, i - 1};
        }
        d.CameraX = camera;
        return d;
    }

    fs::path base_;
    fs::path dir_;
};

struct NameCase {
    std::string scene;
    std::string file;
};

TEST(SaveFileName, IsTheSceneNameWithDat) {
    const NameCase cases[] = {
        {"Farm", "Farm.dat"},
        {"1.SelectionScene", "1.SelectionScene.dat"},
        {"Ice Cream Factory", "Ice Cream Factory.dat"},
        {"Ünïcödé 场景", "Ünïcödé 场景.dat"},
        {"", ".dat"},
        {".", "..dat"},
        {"..", "...dat"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd.dat"},
        {"/tmp/x", "%2Ftmp%2Fx.dat"},
        {"..\\..\\x", "..%5C..%5Cx.dat"},
        {"C:x", "C%3Ax.dat"},
        {"100%", "100%25.dat"},
        {"a%2Fb", "a%252Fb.dat"},
        {std::string("a\0b\n", 4), "a%00b%0A.dat"},
    };
    // The percent sign is escaped too, which keeps names apart: "a%2Fb" becomes "a%252Fb.dat",
    // leaving "a%2Fb.dat" to the scene "a/b".
    for (const auto& c : cases) EXPECT_EQ(saveFileName(c.scene), c.file) << c.scene;
}

TEST_F(SaveFileTest, HostileSceneNamesStayInTheDataDirectory) {
    const std::string names[] = {"..",          "../outside", "../../outside", "/tmp/outside", "a/../../outside",
                                 "..\\outside", "sub/dir",    ".",             "",             std::string("x\0y", 3),
                                 // a save whose name looks like a leftover temporary file of
                                 // "Farm.dat" survives the clean-up after saving "Farm"
                                 ".Farm.dat.tmp-ab", "Farm"};
    std::set<std::string> expected;
    for (const auto& name : names) {
        fs::path p = saveFilePath(dir_, name);
        EXPECT_EQ(p.parent_path(), dir_) << name;
        EXPECT_EQ(p.filename().string(), saveFileName(name));
        auto r = saveLevel(dir_, name, record(1, 1.0f));
        ASSERT_TRUE(r.ok()) << name << ": " << r.error().describe();
        expected.insert(saveFileName(name));
        auto back = loadLevel(dir_, name);
        ASSERT_TRUE(back.ok() && back.value().has_value()) << name;
    }
    // Compared once after all the saves, so a later save that removed an earlier file is caught.
    EXPECT_EQ(entries(dir_), expected);
    EXPECT_EQ(entries(base_), std::set<std::string>{"data"});
}

TEST_F(SaveFileTest, SaveThenLoad) {
    EXPECT_FALSE(saveFileExists(dir_, "Farm"));
    MyLevelData d = record(4, -2.5f);
    ASSERT_TRUE(saveLevel(dir_, "Farm", d).ok());
    EXPECT_TRUE(saveFileExists(dir_, "Farm"));
    EXPECT_EQ(bytesOf(dir_ / "Farm.dat"), toNrbf(d).value());
    auto back = loadLevel(dir_, "Farm");
    ASSERT_TRUE(back.ok()) << back.error().describe();
    ASSERT_TRUE(back.value().has_value());
    EXPECT_TRUE(sameBits(*back.value(), d));
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Farm.dat"});  // no temporary file left
}

TEST_F(SaveFileTest, MissingFileLoadsAsNothing) {
    auto r = loadLevel(dir_, "Never Saved");
    ASSERT_TRUE(r.ok());
    // A scene never saved is a success without a value, which lets callers tell it from an
    // unreadable file.
    EXPECT_FALSE(r.value().has_value());
}

TEST_F(SaveFileTest, SavingTwiceKeepsOnlyTheSecondRecord) {
    ASSERT_TRUE(saveLevel(dir_, "Farm", record(50, 1.0f)).ok());
    // Much shorter than the first record, so overwriting without truncating would leave a tail of
    // the 50-entry one and fail the byte comparison.
    MyLevelData second = record(2, 2.0f);
    ASSERT_TRUE(saveLevel(dir_, "Farm", second).ok());
    EXPECT_EQ(bytesOf(dir_ / "Farm.dat"), toNrbf(second).value());
    EXPECT_TRUE(sameBits(*loadLevel(dir_, "Farm").value(), second));
}

TEST_F(SaveFileTest, UndecodableFileIsAnErrorNamingFileAndOffset) {
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before the load.
    std::ofstream(dir_ / "Farm.dat", std::ios::binary) << "not a save file";
    auto r = loadLevel(dir_, "Farm");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().source, (dir_ / "Farm.dat").string());
    EXPECT_EQ(r.error().offset, 0u);
    EXPECT_NE(r.error().describe().find("Farm.dat: at byte 0: not an MS-NRBF stream"), std::string::npos)
        << r.error().describe();
}

TEST_F(SaveFileTest, OversizeFileIsRefusedUnread) {
    std::ofstream(dir_ / "big.dat", std::ios::binary) << std::string(1000, 'x');
    // The limit is inclusive: 1000 bytes are refused at 999 and accepted at 1000.
    auto r = readWholeFile(dir_ / "big.dat", 999);
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("more than a save file may have"), std::string::npos);
    EXPECT_TRUE(readWholeFile(dir_ / "big.dat", 1000).ok());
}

TEST_F(SaveFileTest, FailedWriteKeepsTheOldFile) {
    // The file system refuses the new file part way (here: a file size limit, as a full disk
    // would): the save fails, the old save is untouched and no temporary file remains.
    ASSERT_TRUE(saveLevel(dir_, "Farm", record(3, 1.0f)).ok());
    const auto old = bytesOf(dir_ / "Farm.dat");
    const fs::path dir = dir_;
    // The block runs in a child process, so the size limit and signal setting never reach later
    // tests. The X positions alone need 5000 * 4 = 20000 bytes, well over 4096. With SIGXFSZ
    // ignored, the write returns an error instead of killing the child, and exit code 0 reports
    // that the save passed it on.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            auto r = saveLevel(dir, "Farm", record(5000, 2.0f));
            bool ok = !r.ok() && r.error().message.find("File too large") != std::string::npos;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(bytesOf(dir_ / "Farm.dat"), old);
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Farm.dat"});
}

TEST_F(SaveFileTest, CrashMidWriteKeepsTheOldFile) {
    // The process dies in the middle of writing (SIGXFSZ's default action kills it): the old
    // save still loads.
    MyLevelData first = record(3, 1.0f);
    ASSERT_TRUE(saveLevel(dir_, "Farm", first).ok());
    const auto old = bytesOf(dir_ / "Farm.dat");
    const fs::path dir = dir_;
    // Exit code 0 is reached only if the save outlives the limit, and that fails the test, because
    // death by SIGXFSZ is expected.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            (void)saveLevel(dir, "Farm", record(5000, 2.0f));
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");
    EXPECT_EQ(bytesOf(dir_ / "Farm.dat"), old);
    auto back = loadLevel(dir_, "Farm");
    ASSERT_TRUE(back.ok() && back.value().has_value());
    EXPECT_TRUE(sameBits(*back.value(), first));
    // Nothing else is left: the temporary file never had a name, or opening the save cleared it.
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Farm.dat"});

    // An interrupted save must not block the next one.
    MyLevelData next = record(10, 3.0f);
    ASSERT_TRUE(saveLevel(dir_, "Farm", next).ok());
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Farm.dat"});
}

TEST_F(SaveFileTest, TargetThatIsADirectoryFailsCleanly) {
    // A file cannot be renamed over a directory, so the save fails at the replacement, when a
    // temporary file could already exist.
    fs::create_directory(dir_ / "Farm.dat");
    auto r = saveLevel(dir_, "Farm", record(1, 1.0f));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("cannot replace"), std::string::npos) << r.error().describe();
    EXPECT_TRUE(fs::is_directory(dir_ / "Farm.dat"));
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Farm.dat"});
    // Unlike a missing file, a directory in the save's place is an error.
    EXPECT_FALSE(loadLevel(dir_, "Farm").ok());
}

TEST_F(SaveFileTest, MissingDataDirectoryFails) {
    auto r = saveLevel(dir_ / "nope", "Farm", record(1, 1.0f));
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().message.find("cannot create a temporary file"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "nope"));
}

TEST_F(SaveFileTest, RecordThatCannotBeEncodedKeepsTheOldFile) {
    ASSERT_TRUE(saveLevel(dir_, "Farm", record(3, 1.0f)).ok());
    const auto old = bytesOf(dir_ / "Farm.dat");
    MyLevelData bad = record(1, 1.0f);
    // The byte 0xFF never occurs in valid UTF-8, so this name cannot be encoded.
    bad.arrayOfSortingLayerName[0] = std::string("\xFF");
    EXPECT_FALSE(saveLevel(dir_, "Farm", bad).ok());
    EXPECT_EQ(bytesOf(dir_ / "Farm.dat"), old);
    EXPECT_EQ(entries(dir_), std::set<std::string>{"Farm.dat"});
}

}  // namespace
