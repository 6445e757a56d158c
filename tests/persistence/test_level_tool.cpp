// `playset level dump` / `level write`: JSON that keeps every float bit, errors that name the
// member with exit code 2, and no file written when anything is wrong.

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "app/LevelTool.h"
#include "game/persistence/SaveFile.h"
#include "support/World.h"

using namespace playset::persistence;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that comparisons see the exact bytes. A file that cannot be opened gives
// an empty string.
std::string textOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// file is complete before the tool opens it.
void put(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Calls the command in this process with string streams in place of the standard ones, so a test
// can check exit code, output and error text separately.
ToolRun tool(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = playset::runLevelTool(args, out, err);
    return {code, out.str(), err.str()};
}

class LevelToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and dir_
        // can be set only after the call.
        std::string base = (fs::temp_directory_path() / "playset-tool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        dir_ = base;
    }
    void TearDown() override {
        // The overload taking an error code does not throw, so a failed cleanup does not fail a
        // test that passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Returns a sorted set because directory order is unspecified. Comparing the whole set also
    // reveals a leftover temporary file, whatever its name.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }
    fs::path dir_;
};

TEST_F(LevelToolTest, WriteThenDumpGivesBackTheSameTextAndBits) {
    // The fixture is in the dump's own form, so write + dump must reproduce it to the byte.
    const std::string json = playset::test::fixture("level_sample.json");
    put(dir_ / "in.json", json);
    ToolRun w = tool({"write", (dir_ / "in.json").string(), (dir_ / "Farm.dat").string()});
    ASSERT_EQ(w.code, 0) << w.err;
    EXPECT_TRUE(w.err.empty());

    // Looks at the record between the two commands. Comparing only the final text would miss a
    // write error that dump happens to undo.
    auto record = readLevelFile(dir_ / "Farm.dat");
    ASSERT_TRUE(record.ok()) << record.error().describe();
    const MyLevelData& d = record.value();
    auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    EXPECT_EQ(bits(d.arrayOfPositionsX[0]), 0x3DCCCCCDu);  // 0.1
    EXPECT_EQ(bits(d.arrayOfPositionsX[2]), 0x00000001u);  // the smallest subnormal
    EXPECT_EQ(bits(d.arrayOfPositionsY[1]), 0x7F7FFFFFu);  // the largest float
    EXPECT_EQ(bits(d.arrayOfPositionsY[2]), 0x80000000u);  // -0
    EXPECT_EQ(bits(d.arrayOfPositionsZ[2]), 0x7FC00000u);
    EXPECT_EQ(bits(d.arrayOfLocalScaleX[2]), 0xFFA00001u);  // a signalling NaN with sign and payload
    EXPECT_EQ(d.arrayOfSortingLayerName[1], std::nullopt);
    EXPECT_EQ(d.arrayOfSortingLayerName[2], "Drag \"Layer\" \u00e9");
    // Written as a subtraction because 2147483648 does not fit an int, so the minimum cannot be
    // spelled as one negated int literal.
    EXPECT_EQ(d.arrayOfStateChangerObjectsUsed[1], -2147483647 - 1);
    EXPECT_EQ(d.arrayOfStructure[3], (serializationInfo{1, -1}));

    ToolRun dump = tool({"dump", (dir_ / "Farm.dat").string()});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out, json);
}

TEST_F(LevelToolTest, OutfitsAreDumpedAfterCameraXAndWrittenBack) {
    std::string json = playset::test::fixture("level_sample.json");
    // CameraX closes the fixture's object and has no comma after it. The replacement adds the
    // comma and puts the outfit list on the next line.
    const std::string camera = "  \"CameraX\": -7.125\n";
    // Stops here if the fixture has changed, since replace would throw on a position of npos.
    ASSERT_NE(json.find(camera), std::string::npos);
    json.replace(json.find(camera), camera.size(),
                 "  \"CameraX\": -7.125,\n  \"arrayOfOutfits\": [1, 0, 2, -1, -1, -1, 3, 1, -1]\n");
    put(dir_ / "in.json", json);
    ToolRun w = tool({"write", (dir_ / "in.json").string(), (dir_ / "DressUp.dat").string()});
    ASSERT_EQ(w.code, 0) << w.err;
    auto record = readLevelFile(dir_ / "DressUp.dat");
    ASSERT_TRUE(record.ok()) << record.error().describe();
    EXPECT_EQ(record.value().arrayOfOutfits, (std::vector<std::int32_t>{1, 0, 2, -1, -1, -1, 3, 1, -1}));
    ToolRun dump = tool({"dump", (dir_ / "DressUp.dat").string()});
    ASSERT_EQ(dump.code, 0) << dump.err;
    EXPECT_EQ(dump.out, json);

    // Replaces only the two characters [1 with ["1", turning the first outfit number into text.
    // The longer search string makes sure the outfit list is the one found.
    json.replace(json.find("[1, 0, 2"), 2, "[\"1\"");
    put(dir_ / "in.json", json);
    ToolRun bad = tool({"write", (dir_ / "in.json").string(), (dir_ / "DressUp.dat").string()});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("arrayOfOutfits[0]: expected an integer"), std::string::npos) << bad.err;
}

TEST_F(LevelToolTest, FloatsAreReadStraightToThirtyTwoBits) {
    // Through a double, 1.0000000596046447755 first rounds to the exact midpoint between 1 and
    // the next float and then to 1; read directly it is above the midpoint.
    struct Case {
        const char* text;
        std::uint32_t bits;
    };
    // The midpoint is 1 + 2^-24 = 1.000000059604644775390625, and the first text lies about
    // 1.1e-19 above it. Doubles near 1 are some 2.2e-16 apart, so that excess would vanish.
    // 16777217 is 2^24 + 1, an exact tie between two floats, and goes to the even one, 16777216.
    const Case cases[] = {
        {"1.0000000596046447755", 0x3F800001u}, {"3", 0x40400000u},       {"-0.0", 0x80000000u},
        {"1e-45", 0x00000001u},                 {"16777217", 0x4B800000u}, {"\"-Infinity\"", 0xFF800000u},
        {"\"NaN(0x7F800001)\"", 0x7F800001u},
    };
    for (const auto& c : cases) {
        std::string json = playset::levelToJson(MyLevelData(0, 0, 0, 0, 0));
        // The 14 characters replaced are exactly "CameraX": 0.0 including the quotes, so this
        // relies on the dump writing zero as 0.0.
        json.replace(json.find("\"CameraX\": 0.0"), 14, std::string("\"CameraX\": ") + c.text);
        auto d = playset::levelFromJson(json);
        ASSERT_TRUE(d.ok()) << c.text << ": " << d.error().describe();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(d.value().CameraX), c.bits) << c.text;
    }
}

TEST_F(LevelToolTest, BadJsonIsRefusedAndNothingIsWritten) {
    const std::string good = playset::test::fixture("level_sample.json");
    // Returns a copy of the good text with the first occurrence changed, so each case has one
    // known defect. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string name;
        std::string json;
        std::string expected;  // a fragment of the message
    };
    // Most cases sit just past a limit: 2147483648 is one above the largest 32-bit integer,
    // 3.5e+38 exceeds the largest float of about 3.4028235e+38, and 0x3F800000 is the pattern of
    // 1.0 and so no NaN. MissingMember both lacks CameraX and adds x, and the message must name x.
    const Case cases[] = {
        {"NotJson", "{\"CameraX\": ", "parse error"},
        {"NotAnObject", "[1, 2]", "expected a JSON object"},
        {"MissingMember", edit("  \"CameraX\": -7.125\n", "  \"x\": 0\n"), "unknown member \"x\""},
        {"MemberMissing", edit(",\n  \"CameraX\": -7.125", ""), "member \"CameraX\" is missing"},
        {"DuplicateKey", edit("\"CameraX\": -7.125", "\"CameraX\": 1, \"CameraX\": 2"), "key \"CameraX\" appears twice"},
        {"FloatIsText", edit("[0.1, -3.25", "[\"0.1\", -3.25"), "arrayOfPositionsX[0]: \"0.1\" is not a float"},
        {"FloatTooLarge", edit("3.4028235e+38", "3.5e+38"), "3.5e+38 is out of the range of a 32-bit float"},
        {"BadNaNBits", edit("\"NaN(0xFFA00001)\"", "\"NaN(0x3F800000)\""), "arrayOfLocalScaleX[2]"},
        {"IntTooLarge", edit("2147483647", "2147483648"), "arrayOfBaseSortingOrder[2]: 2147483648 does not fit"},
        {"IntIsFloat", edit("[0, 4]", "[0, 4.5]"), "arrayOfGeneratorObjectUsed[1]: expected an integer"},
        {"BoolIsNumber", edit("[true]", "[1]"), "arrayOfSwitcherObjectsUsed[0]: expected true or false"},
        {"StringIsNumber", edit("null", "7"), "arrayOfSortingLayerName[1]: expected a string or null"},
        {"ListIsNumber", edit("\"arrayOfActiveStatus\": [false, true, true]", "\"arrayOfActiveStatus\": 3"),
         "arrayOfActiveStatus: expected an array"},
        {"EntryWithExtraKey", edit("{\"childIndex\": 2, \"parentIndex\": 1}", "{\"childIndex\": 2, \"parentIndex\": 1, \"x\": 0}"),
         "arrayOfStructure[2]: expected {\"childIndex\""},
        {"EntryIndexIsText", edit("\"parentIndex\": 0}", "\"parentIndex\": \"0\"}"), "arrayOfStructure[1].parentIndex"},
    };
    // The target exists before each command, so a refused write must also leave an earlier save
    // untouched.
    const std::string old = "the old save";
    put(dir_ / "Farm.dat", old);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(dir_ / "in.json", c.json);
        ToolRun r = tool({"write", (dir_ / "in.json").string(), (dir_ / "Farm.dat").string()});
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // The message has to name the input file as well as the member at fault.
        EXPECT_NE(r.err.find("in.json"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
        EXPECT_EQ(textOf(dir_ / "Farm.dat"), old);
        // Exactly these two names may remain; a temporary file left by a failed write would be a
        // third.
        EXPECT_EQ(entries(), (std::set<std::string>{"Farm.dat", "in.json"}));
    }
}

TEST_F(LevelToolTest, CommandErrorsExitWithTwo) {
    put(dir_ / "junk.dat", "junk");
    put(dir_ / "in.json", playset::test::fixture("level_sample.json"));
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The first four cases fail on the arguments alone and the rest on the files they name. In the
    // last one the folder "no" does not exist, so the temporary file cannot be created there.
    const Case cases[] = {
        {{}, "missing command"},
        {{"load", "x.dat"}, "unknown command \"load\""},
        {{"dump"}, "dump takes one file"},
        {{"write", (dir_ / "in.json").string()}, "write takes a JSON file and a .dat file"},
        {{"dump", (dir_ / "none.dat").string()}, "cannot open " + (dir_ / "none.dat").string()},
        {{"dump", (dir_ / "junk.dat").string()}, "junk.dat: at byte 0: not an MS-NRBF stream"},
        {{"dump", dir_.string()}, "is not a regular file"},
        {{"write", (dir_ / "none.json").string(), (dir_ / "out.dat").string()}, "cannot open"},
        {{"write", (dir_ / "in.json").string(), (dir_ / "no" / "out.dat").string()}, "cannot create a temporary file"},
    };
    for (const auto& c : cases) {
        ToolRun r = tool(c.args);
        EXPECT_EQ(r.code, 2) << c.expected;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    }
    // Neither out.dat nor a temporary file may exist after the failed writes.
    EXPECT_EQ(entries(), (std::set<std::string>{"in.json", "junk.dat"}));
}

// Runs the built program through the shell, which also covers the route from the command line to
// runLevelTool and the real exit status.
TEST_F(LevelToolTest, TheProgramRunsTheTool) {
    put(dir_ / "in.json", playset::test::fixture("level_sample.json"));
    const std::string bin = PLAYSET_BINARY;
    const std::string dat = (dir_ / "Farm.dat").string();
    EXPECT_EQ(std::system((bin + " level write '" + (dir_ / "in.json").string() + "' '" + dat + "' >/dev/null").c_str()), 0);
    EXPECT_EQ(std::system((bin + " level dump '" + dat + "' > '" + (dir_ / "out.json").string() + "'").c_str()), 0);
    // Standard output was redirected to this file, so equality also shows that the program prints
    // nothing besides the JSON.
    EXPECT_EQ(textOf(dir_ / "out.json"), playset::test::fixture("level_sample.json"));
    // Dumps the JSON file as if it were a save, which must fail. std::system returns a wait status
    // and not the exit code, so the code is taken out with the macros below; comparing with 0
    // above needs no such step.
    int status = std::system((bin + " level dump '" + (dir_ / "in.json").string() + "' 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
