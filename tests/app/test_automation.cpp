// Automation: the command line, input scripts, dumps, record and replay, run the way QA runs
// them — the real binary for exit codes, the headless runner in-process where the scene needs
// behaviours defined here.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/Options.h"
#include "app/SceneDump.h"
#include "app/Script.h"
#include "app/Session.h"
#include "engine/Engine.h"
#include "engine/ui/UIElements.h"
#include "support/World.h"

// POSIX leaves this declaration to the program. runBinary passes it to posix_spawn, so the child
// inherits the environment of the test process.
extern char** environ;

namespace playset {

// Follows finger 0 once it went down on the toy, as a carried object does.
class AutoFollower : public Behaviour {
public:
    // In world units, measured from the node's position to the finger's world point; a finger
    // exactly at this distance still grabs.
    float grabRadius = 0.5f;
    // Decided only when the finger goes down, so a drag that starts beside the toy never picks it
    // up, even if it later crosses it.
    bool held = false;
    int moves = 0;
    // These two exist to be dumped and compared: one refers to a node, the other to a component,
    // and the tests check that they come out as /Toys/Shelf and /Toys/Button#AutoPressBox.
    Ref<Node> home;
    Ref<Collider2D> button;
    void update() override {
        Input& in = engine().input();
        Camera* cam = engine().mainCamera();
        if (in.touchCount() == 0 || !cam) return;
        const Touch& t = in.touch(0);
        Vec3 w = cam->screenToWorld(Vec3(t.position, 0.0f));
        // The finger has no depth of its own. Taking the node's z keeps a carried object in its
        // plane.
        w.z = node()->position().z;
        if (t.phase == TouchPhase::Began) {
            // Only x and y count, so the depth of the toy does not affect whether it can be
            // grabbed.
            held = glm::distance(Vec2(w), Vec2(node()->position())) <= grabRadius;
        } else if (held && t.phase == TouchPhase::Moved) {
            node()->setPosition(w);
            ++moves;
        }
        // This stands apart from the chain above so that a release is handled whatever held was.
        // The node is not moved here and stays where the last Moved phase put it.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) held = false;
    }
    static void describe(Fields<AutoFollower>& f) {
        f.field("grabRadius", &AutoFollower::grabRadius);
        f.field("held", &AutoFollower::held);
        f.field("moves", &AutoFollower::moves);
        f.field("home", &AutoFollower::home);
        f.field("button", &AutoFollower::button);
    }
};
PLAYSET_COMPONENT(AutoFollower)

// A unit box at the node plus offset that notes where and when a finger went down and up.
class AutoPressBox : public Collider2D {
public:
    Vec2 downAt{0.0f};
    // Frame numbers as the engine counts them; -1 means that the event has not been seen.
    int downFrame = -1, upFrame = -1;
    Bounds bounds() const override {
        Bounds b;
        // The offset shifts the box away from the node, so a press aimed at the collider's centre
        // can land somewhere other than the node's position.
        b.center = node()->position() + Vec3(offset.get(), 0.0f);
        b.size = Vec3(1.0f, 1.0f, 0.0f);
        return b;
    }
    bool overlapPoint(const Vec2& p) const override {
        const Bounds b = bounds();
        // Edges belong to the box: with its centre at x 2.5, both 2.0 and 3.0 are inside.
        return p.x >= b.min().x && p.x <= b.max().x && p.y >= b.min().y && p.y <= b.max().y;
    }
    // The touch phases are read by polling in update, so the box has to ask for one each frame.
    bool wantsUpdate() const override { return true; }
    void update() override {
        Input& in = engine().input();
        if (in.touchCount() == 0) return;
        const Touch& t = in.touch(0);
        const int frame = static_cast<int>(engine().time().frameCount());
        if (t.phase == TouchPhase::Began) {
            // Taken wherever the finger lands, with no overlap test. A test that finds the box's
            // centre here has therefore checked where the press was aimed, not merely that it hit.
            // The scene must have a main camera.
            downAt = Vec2(engine().mainCamera()->screenToWorld(Vec3(t.position, 0.0f)));
            downFrame = frame;
        }
        // A cancelled touch is not a release and leaves upFrame as it was.
        if (t.phase == TouchPhase::Ended) upFrame = frame;
    }
    static void describe(Fields<AutoPressBox>& f) {
        // Brings in the collider's own fields first, so that they are described along with the
        // three notes below.
        f.base<Collider2D>();
        f.field("downAt", &AutoPressBox::downAt);
        f.field("downFrame", &AutoPressBox::downFrame);
        f.field("upFrame", &AutoPressBox::upFrame);
    }
};
PLAYSET_COMPONENT(AutoPressBox)

// Drifts by random steps every frame (so a dump depends on the seed and the frame count) and,
// on the back key, writes to the data directory and the settings, as a saving scene does; the
// second back key quits.
class AutoKeeper : public Behaviour {
public:
    float drift = 0.0f;
    int backs = 0;
    void update() override {
        // One draw is made in every update, before any early return. A run that differs in its
        // seed or its number of frames thus ends with another drift, which makes two dumps differ.
        drift += engine().random().Range(0.0f, 1.0f);
        if (engine().input().mouseButtonDown(0)) engine().log().info("Keeper saw a press");
        if (!engine().input().backKeyReleased()) return;
        ++backs;
        // The directory need not exist beforehand; repeating the call on an existing one is
        // harmless.
        std::filesystem::create_directories(engine().dataDirectory());
        // The stream is a temporary, so the file is closed by the end of the statement. Each back
        // key overwrites it: it reads 1 after the first and 2 after the second.
        std::ofstream(engine().dataDirectory() / "kept.txt") << backs;
        engine().settings().setInt("backs", backs);
        engine().log().info("Keeper saw the back key");
        if (backs == 2) engine().platform().quit();  // the second back leaves the game
    }
    static void describe(Fields<AutoKeeper>& f) {
        f.field("drift", &AutoKeeper::drift);
        f.field("backs", &AutoKeeper::backs);
    }
};
PLAYSET_COMPONENT(AutoKeeper)

// Counts the presses and releases the engine routes to its node's collider.
class AutoPressCounter : public Behaviour {
public:
    // Kept apart so that a test can tell a full press, one of each, from a press that was never
    // released.
    int downs = 0, ups = 0;
    void onPointerDown() override { ++downs; }
    void onPointerUp() override { ++ups; }
    static void describe(Fields<AutoPressCounter>& f) {
        f.field("downs", &AutoPressCounter::downs);
        f.field("ups", &AutoPressCounter::ups);
    }
};
PLAYSET_COMPONENT(AutoPressCounter)

// Counts the clicks of the button on its node.
class AutoClickCounter : public Behaviour {
public:
    int clicks = 0;
    // The node must carry a Button, since the listener is added straight through the looked-up
    // component. The listener captures this and so relies on the counter being alive whenever the
    // button is clicked.
    void start() override { getComponent<Button>()->addListener([this] { ++clicks; }); }
    static void describe(Fields<AutoClickCounter>& f) { f.field("clicks", &AutoClickCounter::clicks); }
};
PLAYSET_COMPONENT(AutoClickCounter)

namespace {

namespace fs = std::filesystem;

// Reads in binary so that dumps can be compared byte for byte. A file that cannot be opened gives
// an empty string and no error, so two missing files would compare equal; callers check the exit
// code or for emptiness as well.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content and closes the file before returning. The parent directory has to
// exist, because a failure to open is not reported.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Changes the working directory for a scope and puts it back on every way out. The directory
// belongs to the whole process, so the scope should cover just the run that needs it.
struct CwdGuard {
    explicit CwdGuard(const fs::path& p) : old(fs::current_path()) { fs::current_path(p); }
    ~CwdGuard() { fs::current_path(old); }
    fs::path old;
};

struct Outcome {
    // Stays at -1 when the program could not be started or did not exit by itself, a value that
    // none of the tests expects.
    int code = -1;
    std::string out, err;
};

// A scratch directory with a content folder whose build list is the two fixture scenes.
class Sandbox {
public:
    Sandbox() {
        // mkdtemp writes the unique name over the six X characters, so it needs a writable buffer
        // that outlives the call rather than a literal.
        std::string tmpl = (fs::temp_directory_path() / "playset-auto-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        fs::create_directories(root / "content" / "scenes");
        writeText(root / "content" / "project.json",
                  R"({"scenes": ["scenes/plain.json", "scenes/toys.json"],
                      "layers": {"Default": 0, "InteractableObject": 8}})");
        writeText(root / "content" / "scenes" / "plain.json", test::fixture("automation_plain.json"));
        writeText(root / "content" / "scenes" / "toys.json", test::fixture("automation_toys.json"));
        // Scripts run in here, apart from the content. The data directory is deliberately not
        // created, which lets a test tell from its absence that no session began.
        fs::create_directories(root / "work");
    }
    ~Sandbox() {
        // The overload with an error code does not throw, so a failed cleanup cannot end the test
        // program from a destructor.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path content() const { return root / "content"; }
    fs::path work() const { return root / "work"; }
    // Flags every run gets: our content, and data and settings kept inside the sandbox.
    std::vector<std::string> base() const {
        return {"--headless", "--content", content().string(), "--data-dir", (root / "data").string(),
                "--settings", (root / "settings.json").string()};
    }
    fs::path root;
};

// The real program, without a shell, in the sandbox's work directory.
Outcome runBinary(const Sandbox& box, std::vector<std::string> args) {
    // The first element is both the path to start and the child's argv[0]. posix_spawn does not
    // search PATH, so it has to be a real path.
    std::vector<std::string> all{PLAYSET_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings held by all, which must not grow or change until the
    // child has been started.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path outFile = box.root / "stdout.txt", errFile = box.root / "stderr.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Output goes to files, not pipes, so a child that prints a lot cannot block on a full pipe
    // while this process sits in waitpid. Truncating keeps the text of an earlier run in the same
    // sandbox out of this one.
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Outcome r;
    {
        // The child takes over the current directory at the moment it is started, which is how the
        // relative names in its arguments come to mean files in work.
        CwdGuard cwd(box.work());
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A child ended by a signal has no exit status. Reporting -1 makes a crash fail the
            // comparison instead of passing for a small exit code.
            r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = readText(outFile);
    r.err = readText(errFile);
    return r;
}

// The same through the flag parser and the headless runner in this process (so the scene can
// use the behaviours above).
Outcome runHere(const Sandbox& box, std::vector<std::string> args) {
    // Stands in argv[0], where a program name belongs, so the flags start at index 1 as they do
    // for the real binary.
    std::vector<std::string> all{"playset"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<const char*> argv;
    for (auto& a : all) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome r;
    Options o;
    // A returned code means that the command line has already settled the outcome, so nothing is
    // run; an empty result means that o is filled and the run can go ahead.
    if (auto code = parseOptions(static_cast<int>(argv.size()), argv.data(), o, out, err)) {
        r.code = *code;
    } else {
        // The tests give script and recording names relative to work, so the run has to happen
        // there.
        CwdGuard cwd(box.work());
        r.code = runHeadless(o, out, err);
    }
    r.out = out.str();
    r.err = err.str();
    return r;
}

// Takes the list by value and returns the extended copy, so the base flags can be reused for
// several runs.
std::vector<std::string> with(std::vector<std::string> a, std::initializer_list<std::string> more) {
    a.insert(a.end(), more);
    return a;
}

// ------------------------------------------------------------------------------------------------
// The command line and the script language, through the real binary.

TEST(AutomationCommandLine, BadFlagExitsTwoAndSaysWhich) {
    Sandbox box;
    // Each case pairs the arguments with a fragment that standard error must contain. The expected
    // scene lists follow the order of project.json: plain is 0 and toys is 1.
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--headless", "--no-such-flag"}, "--no-such-flag"},
        {{"--headless", "--frames", "-3"}, "--frames"},
        {{"--headless", "--seconds", "1", "--frames", "2"}, "excludes"},
        {{"--headless", "--size", "12"}, "--size"},
        {{"--headless", "--content", box.content().string(), "--script", "missing.txt"}, "missing.txt"},
        {{"--script", "s.txt"}, "--script runs without a window: add --headless"},
        // In words a player knows: what is wrong, and what would be right.
        {{"--headless", "--bogus"}, "unknown flag --bogus"},
        {{"--headless", "--frames", "1", "extra"}, "unexpected 'extra'"},
        {{"--headless", "--content", box.content().string(), "--scene", "abc"},
         "--scene: expected the number of a scene (0 AutomationPlain, 1 AutomationToys), got 'abc'"},
        {{"--headless", "--content", box.content().string(), "--scene", "7"},
         "--scene 7: this build has no such scene; its scenes are 0 AutomationPlain, 1 AutomationToys"},
        {{"--headless", "--content", (box.root / "missing").string()}, (box.root / "missing").string() + ": there is no such directory"},
        {{"--headless", "--content", box.work().string()}, "no project.json in it"},
        {{"--headless", "--seed", "-5"}, "--seed: expected a whole number from 0 to 4294967295, got '-5'"},
        {{"--headless", "--scene"}, "--scene needs a value"},
    };
    // Each refusal must exit with 2, the code for a command line or script that cannot be run, as
    // opposed to 3 for a run whose expectation failed.
    for (const auto& c : cases) {
        Outcome r = runBinary(box, c.args);
        EXPECT_EQ(r.code, 2) << c.args.back() << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 300u) << r.err;  // a line or two, not a page of digits
    }
}

TEST(AutomationCommandLine, HelpListsTheScenesOfTheBuild) {
    Sandbox box;
    Outcome r = runBinary(box, {"--help", "--content", box.content().string()});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Scenes of this build (--scene N):\n    0  AutomationPlain  (scenes/plain.json)\n"
                         "    1  AutomationToys  (scenes/toys.json)\n"),
              std::string::npos)
        << r.out;
    // Without --content the program lists the scenes of its own build, even though it is started
    // from the sandbox. The index is left out of the expected text, so the build order may change
    // without breaking this.
    r = runBinary(box, {"--help"});
    EXPECT_NE(r.out.find("  Factory  (scenes/factory.json)"), std::string::npos) << r.out;
}

TEST(AutomationCommandLine, BadLineFailsBeforeAnythingRuns) {
    Sandbox box;
    std::string script = "dump early.json\nscreenshot early.png\n";
    for (int i = 3; i < 40; ++i) script += "frames 1\n";
    script += "touch down 10 10 extra\n";  // line 40
    writeText(box.work() / "bad.txt", script);
    Outcome r = runBinary(box, with(box.base(), {"--script", "bad.txt"}));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("bad.txt:40: touch: unexpected \"extra\""), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(box.work() / "early.json"));
    // Even the data directory is missing, so the script was refused before the run had written
    // anything of its own.
    EXPECT_FALSE(fs::exists(box.root / "data"));
}

TEST(AutomationCommandLine, FailedExpectExitsThreeWithExpectedAndFound) {
    Sandbox box;
    writeText(box.work() / "s.txt",
              "wait 0.1\n"
              "expect @/Shelf/Cone position.x 1.5\n"
              "expect @Cone SpriteRenderer.sortingOrder 9   # the cone draws at 4\n"
              "dump after.json\n");
    Outcome r = runBinary(box, with(box.base(), {"--script", "s.txt"}));
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("s.txt:3: expect @Cone SpriteRenderer.sortingOrder 9: expected 9, found 4"), std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(box.work() / "after.json")) << "the script stops at the failed expectation";
}

TEST(AutomationCommandLine, ScriptSettingsMustAgreeWithFlags) {
    Sandbox box;
    writeText(box.work() / "s.txt", "seed 7\nscene 0\nframes 1\n");
    // A flag that repeats the script's own value is accepted. Only a differing one is a conflict,
    // and the error then points at the script line that set the value.
    EXPECT_EQ(runBinary(box, with(box.base(), {"--script", "s.txt", "--seed", "7"})).code, 0);
    Outcome r = runBinary(box, with(box.base(), {"--script", "s.txt", "--seed", "8"}));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("s.txt:1: the script sets seed 7"), std::string::npos) << r.err;
}

// ------------------------------------------------------------------------------------------------
// Parsing: every malformed line gets its number and the reason.

TEST(AutomationScript, MalformedLinesNameTheLineAndWhy) {
    Project project;
    // Index 1 is an empty entry, a hole in the build list. The load-scene cases try both this hole
    // and index 7, past the end, and expect the same kind of refusal.
    project.scenes = {"a.json", "", "c.json"};
    // Each case gives a script, the line the error must name, counted from 1, and a fragment of
    // the reason. Cases with several lines check that earlier good lines, blank lines and remarks
    // are all counted.
    struct Case {
        const char* text;
        int line;
        const char* why;
    } cases[] = {
        {"jump 3", 1, "unknown command \"jump\""},
        {"frames 1\nwait", 2, "wait: expected SECONDS, found the end of the line"},
        {"wait -1", 1, "SECONDS must be between 0 and"},
        {"wait 1e9", 1, "SECONDS must be between 0 and"},
        {"wait nan", 1, "SECONDS must be a number"},
        {"frames 2.5", 1, "N must be a whole number"},
        {"touch down 10", 1, "Y"},
        {"touch down w 1", 1, "Y"},
        {"touch down @", 1, "expected @PATH"},
        {"touch down @/A//B", 1, "is not a node path"},
        {"touch down @A/B", 1, "a bare name has no \"/\""},
        {"touch move 1 2", 1, "finger 0 is not down"},
        {"touch down 1 2\ntouch down 3 4", 2, "finger 0 is still down"},
        {"touch down 1 2\ndrag 1 2 3 4 0.5", 2, "finger 0 is still down"},
        {"touch 2 down 1 2\ntouch up", 2, "finger 0 is not down"},
        {"touch wiggle", 1, "expected down, move, stay, up or cancel"},
        {"mouse up", 1, "the button is not down"},
        {"mouse down 1 2\nmouse down 1 2", 2, "already down"},
        {"drag 1 2 3 4", 1, "SECONDS"},
        {"press 10 20", 1, "expected @PATH"},
        {"key home", 1, "the only key is back"},
        {"dump", 1, "expected a file name"},
        {"dump /etc/passwd", 1, "relative path"},
        {"dump ../outside.json", 1, "would leave the current directory"},
        {"screenshot out/", 1, "names a directory"},
        {"expect @/A position..x 1", 1, "is not a field"},
        {"expect @/A position.x", 1, "expected VALUE"},
        {"expect-log", 1, "expected TEXT"},
        {"load-scene 1", 1, "no scene at build index 1"},
        {"load-scene 7", 1, "no scene at build index 7"},
        {"frames 1\nseed 3", 2, "goes before the first command"},
        {"seed 1\nseed 2", 2, "seed is given twice"},
        {"frames 3 -0.5", 1, "DELTA must be between 0 and 3600"},
        {"screen 0 800", 1, "WIDTH must be between 1 and"},
        {"dump \"a.json", 1, "a quote is not closed"},
        {"frames 1\n\n# fine\n  wait 1 # fine too\nquit now", 5, "unexpected \"now\""},
        {"wait 1\r\nframes x\r\n", 2, "N must be a whole number"},
        {"wait\t1\x01", 1, "control character"},
        {"expect @/A position[12345678901234567890] 1", 1, "is not a field"},
    };
    // One hundred opening brackets and as many closing ones form valid JSON, so it is the depth
    // that gets refused and not the syntax.
    const std::string deep = "expect @/A position " + std::string(100, '[') + std::string(100, ']');
    // The second line is 20010 characters long: 5 for the command and its space, 20000 for the
    // name and 5 for the extension.
    const std::string tooLong = "frames 1\ndump " + std::string(20000, 'a') + ".json";
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // The case stores a bare pointer, so deep and tooLong have to stay alive and unchanged until
    // the loop below is done.
    all.push_back({deep.c_str(), 1, "nested too deeply"});
    all.push_back({tooLong.c_str(), 2, "a script line has at most"});
    for (const auto& c : all) {
        // Fresh objects for each case keep an error left by the previous one from satisfying the
        // checks.
        script::Script s;
        script::ParseError e;
        EXPECT_FALSE(script::parse(c.text, &project, s, e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        EXPECT_NE(e.message.find(c.why), std::string::npos) << c.text << " -> " << e.message;
    }
}

TEST(AutomationScript, ReadsEveryCommand) {
    // The text opens with a UTF-8 byte order mark, which must not spoil the first line. It has 29
    // lines, and the command at index i stands on line i + 5.
    const char* text =
        "\xEF\xBB\xBF# a header comment\n"
        "seed 42\n"
        "scene 0\n"
        "screen 800 600\n"
        "wait 0.5\n"
        "frames 3 0.02\n"
        "touch down 100 200\n"
        "touch stay\n"
        "touch move w 1.5 -2\n"
        "touch up\n"
        "touch 3 down @\"/Big Shelf/Cone\"\n"
        "touch 3 cancel\n"
        "mouse down @Cone\n"
        "mouse move 5 5\n"
        "mouse up\n"
        "drag @A w 3 1 0.25\n"
        "press @/Factory/Tank\n"
        "click @PlayBtn\n"
        "key back\n"
        "dump out/state.json\n"
        "expect @/A Interactable.isAllowToDrag false\n"
        "expect @/A name \"Big Cone\"  # quoted: a string\n"
        "expect @/A position [1, 2, 0]\n"
        "expect @/A Ref.target /Path#Type\n"
        "expect-log Object is dragged inside an area\n"
        "screenshot shot.png\n"
        "load-scene 2\n"
        "screen 1024 768\n"
        "quit\n";
    Project project;
    project.scenes = {"a.json", "", "c.json"};
    script::Script s;
    script::ParseError e;
    ASSERT_TRUE(script::parse(text, &project, s, e)) << e.line << ": " << e.message;
    // The seed, the scene and the first screen size are settings of the run, kept on the script
    // itself and not in its list of commands.
    EXPECT_EQ(s.seed, 42u);
    EXPECT_EQ(s.scene, 0);
    EXPECT_EQ(s.screenWidth, 800);
    // Of the 29 lines, the remark and the three settings make no command, which leaves 25.
    ASSERT_EQ(s.commands.size(), 25u);
    using script::Op;
    const auto& c = s.commands;
    EXPECT_EQ(c[0].op, Op::Frames);
    // A wait is turned into whole frames at 60 a second: 0.5 seconds gives 30. The drag further
    // down follows the same rule, 0.25 seconds giving 15.
    EXPECT_EQ(c[0].count, 30);
    EXPECT_EQ(c[0].line, 5);
    EXPECT_EQ(c[1].count, 3);
    EXPECT_FLOAT_EQ(c[1].delta, 0.02f);
    EXPECT_EQ(c[4].a.kind, script::Point::Kind::World);
    EXPECT_EQ(c[4].a.xy, Vec2(1.5f, -2.0f));
    EXPECT_EQ(c[6].finger, 3);
    // The quotes are there to let the path hold a space and are not part of it.
    EXPECT_EQ(c[6].a.path, "/Big Shelf/Cone");
    EXPECT_EQ(c[11].op, Op::Drag);
    EXPECT_EQ(c[11].count, 15);
    EXPECT_EQ(c[11].a.path, "A");
    // The quotes are dropped from the text, but the flag remembers them. That is what lets a
    // comparison tell the string "false" from the boolean false.
    EXPECT_EQ(c[17].valueText, "Big Cone");
    EXPECT_TRUE(c[17].valueQuoted);
    EXPECT_TRUE(c[18].value.is_array());
    // A reference is not JSON, so its text is kept as it was written.
    EXPECT_EQ(c[19].valueText, "/Path#Type");
    // The rest of the line is the text to look for, so its spaces need no quotes.
    EXPECT_EQ(c[20].text2, "Object is dragged inside an area");
    // A screen line after the first command is a resize during the run, unlike the one at the top,
    // and so it appears in the list.
    EXPECT_EQ(c[23].op, Op::Screen);
    EXPECT_EQ(c[24].op, Op::Quit);
}

// ------------------------------------------------------------------------------------------------
// Running scripts on a scene.

TEST(AutomationRun, DragCarriesTheToyLikeAFinger) {
    Sandbox box;
    fs::copy_file(fs::path(PLAYSET_TEST_DIR) / "fixtures" / "scripts" / "automation_drag.txt", box.work() / "drag.txt");
    // Scene 1 uses the behaviours defined above, which the real binary does not have, so it goes
    // through runHere. The exit code carries the verdict, as a failed expectation would give 3.
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "drag.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;

    // A drag that starts beside the toy leaves it where it is.
    writeText(box.work() / "miss.txt", "drag w 0 3 w 3 1 0.5\nexpect @Toy position [-2, 0, 0]\n");
    // The finger goes down at (0, 3), about 3.6 units from the toy at (-2, 0) and well outside its
    // grab radius of 0.5.
    r = runHere(box, with(box.base(), {"--scene", "1", "--script", "miss.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(AutomationRun, PressLandsOnTheColliderCentreForOneFrame) {
    Sandbox box;
    // Two frames pass first, so the finger is down in frame 3 and up in frame 4. The expectations
    // follow at once with no frames between, which shows that press itself runs the frames it
    // needs.
    writeText(box.work() / "p.txt",
              "frames 2\n"
              "press @/Toys/Button\n"
              "expect @Button AutoPressBox.downAt [2.5, 1.25]\n"
              "expect @Button AutoPressBox.downFrame 3\n"
              "expect @Button AutoPressBox.upFrame 4\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "p.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;

    // Through the engine's press routing: the box lies beside its node, and a switched-off
    // collider (a busy station) takes no press.
    writeText(box.work() / "r.txt",
              "press @Lever\n"
              "press @Gate\n"
              "expect @Lever AutoPressCounter.downs 1\n"
              "expect @Lever AutoPressCounter.ups 1\n"
              "expect @Gate AutoPressCounter.downs 0\n");
    // Pressing the gate is no error even though nothing receives it. The command succeeds and the
    // counter stays at 0.
    r = runHere(box, with(box.base(), {"--scene", "1", "--script", "r.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;

    // A finger cannot reach what the camera does not show.
    for (const char* line : {"press @FarSwitch", "touch down @FarSwitch", "drag @FarSwitch 10 10 0.1"}) {
        // All three commands resolve their target in the same way and must give the same message.
        // The switch lies at x 2200 on a screen 1200 wide.
        writeText(box.work() / "o.txt", std::string(line) + "\n");
        r = runHere(box, with(box.base(), {"--scene", "1", "--script", "o.txt"}));
        // The code is 3 and not 2, since the line is well formed and the target's place is known
        // only once the scene is there.
        EXPECT_EQ(r.code, 3) << line;
        EXPECT_NE(r.err.find("on the 1200x800 screen, found it off the screen at [2200, 400]"), std::string::npos)
            << r.err;
    }

    // The toy can be carried but has no collider, and press needs one to find its aim.
    writeText(box.work() / "q.txt", "press @Toy\n");
    r = runHere(box, with(box.base(), {"--scene", "1", "--script", "q.txt"}));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("expected a collider on /Toys/Toy, found none"), std::string::npos) << r.err;
}

TEST(AutomationRun, EveryLogLineIsFlushedAsItIsWritten) {
    // Counts flushes, as a pipe or a file behind stdout would see them.
    struct Flushes : std::stringbuf {
        int count = 0;
        // Flushing a stream reaches its buffer as a call to sync, so counting these calls counts
        // flushes.
        int sync() override {
            ++count;
            return std::stringbuf::sync();
        }
    } buf;
    std::ostream out(&buf);
    std::ostringstream err;
    Sandbox box;
    // The options are filled in directly, with no flag parser, because the test needs a Session
    // whose output stream it owns.
    Options o;
    o.contentDir = box.content().string();
    o.dataDir = (box.root / "data").string();
    o.settingsFile = (box.root / "settings.json").string();
    Session session(o, out, err);
    ASSERT_TRUE(session.ok()) << err.str();
    // Opening the session may already have flushed something, so the checks look at the increase
    // and not at the total.
    const int before = buf.count;
    session.engine().log().info("first line");
    // Exactly one more: a missing flush would hold the line back, and a second would be wasted.
    EXPECT_EQ(buf.count, before + 1);
    EXPECT_NE(buf.str().find("first line\n"), std::string::npos);
    session.engine().log().info("second line");
    EXPECT_EQ(buf.count, before + 2);
}

TEST(AutomationRun, AWorldPointWithNoScreenPixelIsRefused) {
    Sandbox box;
    // -3e38 world units is a float, but no pixel: through the camera it becomes infinite.
    for (const char* line : {"touch down w 0 -3e38", "drag @Toy w 0 -3e38 0.5", "mouse down w 3e38 0",
                             "touch down @Toy\ntouch move w -3e38 -3e38"}) {
        // The frames after the bad line would carry the impossible position into the scene if the
        // command were accepted. In the last case the touch down is good and the move has to be
        // refused.
        writeText(box.work() / "n.txt", "frames 1\n" + std::string(line) + "\nframes 2\n");
        Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "n.txt"}));
        EXPECT_EQ(r.code, 3) << line << "\n" << r.err;
        EXPECT_NE(r.err.find("found one too far from the camera to have one"), std::string::npos) << r.err;
    }
}

TEST(AutomationRun, ClickGoesToTheButtonAsItsOwnClick) {
    Sandbox box;
    // The bare name and the full path lead to the same button, so its counter reaches 2. The dead
    // button is found and the command passes, but no click arrives.
    writeText(box.work() / "c.txt",
              "frames 1\n"
              "click @PlayBtn\n"
              "click @/Canvas/PlayBtn\n"
              "click @DeadBtn\n"
              "expect @PlayBtn AutoClickCounter.clicks 2\n"
              "expect @DeadBtn AutoClickCounter.clicks 0   # not interactable: no click, as for a finger\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "c.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;

    // A node without a Button is an error, unlike a button that is merely switched off.
    writeText(box.work() / "d.txt", "click @Toy\n");
    r = runHere(box, with(box.base(), {"--scene", "1", "--script", "d.txt"}));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("expected a Button on /Toys/Toy, found none"), std::string::npos) << r.err;
}

TEST(AutomationRun, ExpectReadsFieldsAsTheDumpWritesThem) {
    Sandbox box;
    // The cases mark out the rules of comparison. A number may be slightly off: -2.00005 matches
    // -2, while -2.001 does not. Quoting makes a value a string, so "false" does not match the
    // boolean. A full path finds the inactive shelf, whereas a bare name looks among active nodes
    // and must match just one, so @Shelf finds none and @Twin finds two.
    struct Case {
        const char* line;
        int code;
        const char* says;  // in the message when the code is not 0
    } cases[] = {
        {"expect @/Toys/Toy position.x -2.00005", 0, ""},
        {"expect @/Toys/Toy position.x -2.001", 3, "expected -2.001, found -2"},
        {"expect @/Toys/Toy localScale [1, 1, 1]", 0, ""},
        {"expect @/Toys/Toy layer InteractableObject", 0, ""},
        {"expect @/Toys/Shelf activeSelf false", 0, ""},
        {"expect @/Toys/Shelf SpriteRenderer.sortingLayerName Drag_Layer", 0, ""},
        {"expect @/Toys/Shelf SpriteRenderer.color.a 1", 0, ""},
        {"expect @/Toys/Toy AutoFollower.enabled true", 0, ""},
        {"expect @/Toys/Toy AutoFollower.home /Toys/Shelf", 0, ""},
        {"expect @/Toys/Toy AutoFollower.held \"false\"", 3, "expected \"false\", found false"},
        {"expect @/Toys/Toy AutoFollower.speed 1", 3, "AutoFollower has no field \"speed\" (its fields: grabRadius"},
        {"expect @/Toys/Toy Rigidbody2D.mass 1", 3, "no field or component \"Rigidbody2D\""},
        {"expect @/Toys/Toy position.q 1", 3, "position has no \"q\""},
        {"expect @/Toys/Nope name Nope", 3, "expected a node at /Toys/Nope, found none"},
        {"expect @Shelf name Shelf", 3, "expected an active node named \"Shelf\", found none"},
        {"expect @Twin name Twin", 3, "found 2: /Toys/Left/Twin /Toys/Right/Twin"},
        {"expect-log no such line", 3, "expected a log line containing \"no such line\""},
    };
    for (const auto& c : cases) {
        writeText(box.work() / "e.txt", std::string(c.line) + "\n");
        // Each line gets a run of its own, so a failure that stops one script cannot hide the
        // cases after it.
        Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "e.txt"}));
        EXPECT_EQ(r.code, c.code) << c.line << "\n" << r.err;
        // Passing cases have an empty fragment and nothing to look for.
        if (c.code) { EXPECT_NE(r.err.find(c.says), std::string::npos) << c.line << "\n" << r.err; }
    }
}

TEST(AutomationRun, DumpIsStableAndHoldsFieldsReferencesAndLog) {
    Sandbox box;
    // The mouse goes down before the eleventh frame, in which AutoKeeper sees it and logs. No
    // frame lies between the two dumps, so any difference would come from the writing itself.
    writeText(box.work() / "d.txt",
              "seed 3\n"
              "frames 10\n"
              "mouse down 5 5\n"
              "frames 1\n"
              "dump first.json\n"
              "dump second.json\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "d.txt"}));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string a = readText(box.work() / "first.json"), b = readText(box.work() / "second.json");
    // Two unreadable files would both give an empty string and pass the comparison below.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);

    // The ordered type keeps keys as the file has them; the plain one would sort them and make the
    // check on their order meaningless.
    auto d = nlohmann::ordered_json::parse(a);
    std::vector<std::string> keys;
    for (auto it = d.begin(); it != d.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"scene", "frame", "time", "screen", "camera", "nodes", "log"}));
    EXPECT_EQ(d["scene"]["name"], "AutomationToys");
    EXPECT_EQ(d["scene"]["buildIndex"], 1);
    EXPECT_EQ(d["frame"], 11);
    EXPECT_EQ(d["camera"]["path"], "/Main Camera");
    // These point into d, so d must stay alive and its node list unchanged while they are in use.
    const nlohmann::ordered_json* toy = nullptr;
    const nlohmann::ordered_json* shelf = nullptr;
    for (auto& n : d["nodes"]) {
        if (n["path"] == "/Toys/Toy") toy = &n;
        if (n["path"] == "/Toys/Shelf") shelf = &n;
    }
    // Stops the test here if either node is missing, since the lines below dereference both
    // pointers.
    ASSERT_TRUE(toy && shelf);
    EXPECT_EQ((*toy)["parent"], "/Toys");
    EXPECT_EQ((*toy)["layer"], "InteractableObject");
    EXPECT_EQ((*toy)["components"][0]["type"], "AutoFollower");
    EXPECT_EQ((*toy)["components"][0]["fields"]["home"], "/Toys/Shelf");
    EXPECT_EQ((*toy)["components"][0]["fields"]["button"], "/Toys/Button#AutoPressBox");
    EXPECT_EQ((*toy)["components"][0]["fields"]["grabRadius"], 0.5);
    EXPECT_EQ((*toy)["components"][1]["fields"]["sortingOrder"], 3);
    // An inactive node is still part of the dump. The two flags are separate because a node can be
    // active itself and yet lie under an inactive parent.
    EXPECT_EQ((*shelf)["activeSelf"], false);
    EXPECT_EQ((*shelf)["activeInHierarchy"], false);
    // The whole array is compared, so the log must hold the keeper's line once and nothing else,
    // not even a line from the engine.
    EXPECT_EQ(d["log"], nlohmann::ordered_json::array({"Keeper saw a press"}));
    // Floats are written as the floats they are, not as their double expansions.
    EXPECT_NE(a.find("\"backgroundColor\": [0.55, 0.8, 0.95, 1]"), std::string::npos);
}

TEST(AutomationRun, DataDirAndSettingsKeepTheRunOffTheUsersFiles) {
    Sandbox box;
    const fs::path home = box.root / "home";
    fs::create_directories(home);
    struct Env {
        std::string name;
        // Empty when the variable was not set at all, which has to be restored with unsetenv and
        // is not the same as a variable set to an empty text.
        std::optional<std::string> old;
    } env[] = {{"HOME", {}}, {"XDG_DATA_HOME", {}}, {"XDG_CONFIG_HOME", {}}};
    for (auto& e : env) {
        if (const char* v = std::getenv(e.name.c_str())) e.old = v;
        // The run happens in this process, so the variables are changed here, before it starts.
        // The last argument makes setenv replace an existing value.
        setenv(e.name.c_str(), home.c_str(), 1);
    }
    writeText(box.work() / "k.txt", "key back\nframes 2\nexpect @Keeper AutoKeeper.backs 1\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "k.txt"}));
    // Restored straight after the run and ahead of the checks, so that later tests see the real
    // environment whatever the checks find.
    for (auto& e : env) {
        if (e.old) setenv(e.name.c_str(), e.old->c_str(), 1);
        else unsetenv(e.name.c_str());
    }
    EXPECT_EQ(r.code, 0) << r.err;
    // One back key followed by two frames must count once: the release is seen in a single frame.
    EXPECT_EQ(readText(box.root / "data" / "kept.txt"), "1");
    EXPECT_NE(readText(box.root / "settings.json").find("backs"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(home)) << "nothing may land in the user's own directories";
}

TEST(AutomationRun, ScriptFilesStayBelowTheWorkingDirectory) {
    Sandbox box;
    // The directory is made in advance because dump does not create one, as the second half of
    // this test shows.
    fs::create_directories(box.work() / "out");
    writeText(box.work() / "f.txt", "frames 1\ndump out/state.json\ndump \"with space.json\"\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "f.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::exists(box.work() / "out" / "state.json"));
    EXPECT_TRUE(fs::exists(box.work() / "with space.json"));

    // A directory that is missing is an error of the run (1), with nothing half-written.
    writeText(box.work() / "g.txt", "dump nowhere/state.json\n");
    // The name itself is allowed, so the script gets past parsing and the failure comes when the
    // file is written.
    r = runHere(box, with(box.base(), {"--scene", "1", "--script", "g.txt"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("g.txt:1: dump nowhere/state.json: cannot write the dump"), std::string::npos) << r.err;
}

TEST(AutomationRun, TheGameQuittingEndsTheScriptButNotItsExpectations) {
    Sandbox box;
    writeText(box.work() / "q.txt", "key back\nframes 1\nkey back\nframes 5\ndump never.json\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "q.txt"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("q.txt:4: the game quit; the rest of the script did not run"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(box.work() / "never.json"));

    // The same run, but now an expectation is left over. One that was never checked cannot count
    // as met, so the exit code is 3 even though the counter did reach 2.
    writeText(box.work() / "e.txt", "key back\nframes 1\nkey back\nframes 5\nexpect @Keeper AutoKeeper.backs 2\n");
    r = runHere(box, with(box.base(), {"--scene", "1", "--script", "e.txt"}));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("e.txt:5: expect @Keeper AutoKeeper.backs 2: the game quit at frame 2, before this line ran"),
              std::string::npos)
        << r.err;
}

TEST(AutomationRun, ScreenshotsFromTheScriptAndAtTheEnd) {
    Sandbox box;
    writeText(box.work() / "s.txt", "frames 2\nscreenshot mid.png\nframes 1\n");
    // The flag's picture goes to an absolute path outside work and is taken at the end of the run,
    // while the script's own is taken after two of its three frames.
    Outcome r = runHere(box, with(box.base(), {"--script", "s.txt", "--screenshot", (box.root / "end.png").string()}));
    ASSERT_EQ(r.code, 0) << r.err;
    // Compares the first eight bytes with the PNG signature. A missing file reads as empty and
    // fails as well.
    for (const fs::path& p : {box.work() / "mid.png", box.root / "end.png"})
        EXPECT_EQ(readText(p).substr(0, 8), "\x89PNG\r\n\x1a\n") << p;

    writeText(box.work() / "t.txt", "screenshot missing/mid.png\n");
    // As with a dump, a picture that cannot be written is an error of the run, code 1, and not a
    // failed expectation.
    r = runHere(box, with(box.base(), {"--script", "t.txt"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("t.txt:1: screenshot missing/mid.png: "), std::string::npos) << r.err;
}

// ------------------------------------------------------------------------------------------------
// Record and replay.

TEST(AutomationRecord, ReplayOfAScriptedRunGivesTheSameDump) {
    Sandbox box;
    // The script mixes the kinds of input on purpose: two fingers that overlap, a mouse, the back
    // key, a press and a click. The recording has to keep both their order and the frames between
    // them for the dumps to agree.
    writeText(box.work() / "play.txt",
              "seed 11\n"
              "wait 0.2\n"
              "drag @Toy w 1 -1 0.3\n"
              "touch down 600 400\n"
              "touch 4 down 100 100\n"
              "frames 2\n"
              "touch 4 move 120 90\n"
              "touch up\n"
              "frames 1\n"
              "touch 4 up\n"
              "mouse down 50 60\n"
              "frames 1\n"
              "mouse move 70 80\n"
              "mouse up\n"
              "key back\n"
              "press @Button\n"
              "click @PlayBtn\n"
              "frames 3\n"
              "dump live.json\n");
    Outcome r = runHere(box, with(box.base(), {"--scene", "1", "--script", "play.txt", "--record", "rec.txt"}));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string rec = readText(box.work() / "rec.txt");
    // The recording opens with everything that fixes the start of a run, including the screen
    // size, which the script never mentioned.
    EXPECT_NE(rec.find("seed 11\nscene 1\nscreen 1200 800\n"), std::string::npos) << rec;
    EXPECT_EQ(rec.find("# note"), std::string::npos) << rec;
    // The script said @PlayBtn, but the recording holds the full path in quotes, which does not
    // depend on the name being unique.
    EXPECT_NE(rec.find("click @\"/Canvas/PlayBtn\"\n"), std::string::npos) << rec;

    // Replayed without --seed or --scene: the recording carries them.
    writeText(box.work() / "replay.txt", rec + "dump replayed.json\n");
    auto replayArgs = box.base();
    replayArgs.push_back("--script");
    replayArgs.push_back("replay.txt");
    r = runHere(box, replayArgs);
    ASSERT_EQ(r.code, 0) << r.err;
    // Kept in a variable because the second replay overwrites the file.
    const std::string replayed = readText(box.work() / "replayed.json");
    EXPECT_EQ(replayed, readText(box.work() / "live.json"));
    r = runHere(box, replayArgs);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readText(box.work() / "replayed.json"), replayed) << "a second replay gives the same dump";
}

// The game's own sandbox scene through the real program: whatever toys and areas it holds, a
// session that carries them around replays to the same state, twice.
TEST(AutomationRecord, SandboxSessionReplaysToTheSameDumpTwice) {
    Sandbox box;
    // There is no --content here, so the program runs its own scenes and the sandbox merely
    // supplies the directories for data, settings and work.
    auto flags = [&](std::initializer_list<std::string> more) {
        return with({"--headless", "--data-dir", (box.root / "data").string(), "--settings",
                     (box.root / "settings.json").string()},
                    more);
    };
    // A first short run dumps the scene so that the test can find its toys and areas by component
    // type, without fixed names.
    writeText(box.work() / "look.txt", "frames 1\ndump look.json\n");
    Outcome r = runBinary(box, flags({"--scene", "3", "--script", "look.txt"}));
    ASSERT_EQ(r.code, 0) << r.err;
    auto look = nlohmann::json::parse(readText(box.work() / "look.json"));
    // Toys and areas the first screen shows (the camera does not move while a toy is carried).
    const float halfWidth = look["camera"]["orthographicSize"].get<float>() * look["camera"]["aspect"].get<float>();
    std::vector<std::string> toys, areas;
    for (auto& n : look["nodes"])
        for (auto& c : n["components"]) {
            // Counts a node as shown when it is active and its x lies within half the view's width
            // of the camera, less a margin of half a unit. With a size of 5 and an aspect of 1.5
            // the half width is 7.5, so nodes less than 7 units away pass. Height is not checked.
            const bool shown = n["activeInHierarchy"] == true &&
                               std::fabs(n["position"][0].get<float>() - look["camera"]["position"][0].get<float>()) <
                                   halfWidth - 0.5f;
            if (c["type"] == "Interactable" && shown) toys.push_back(n["path"]);
            if (c["type"] == "PlacingObjectData" && shown) areas.push_back(n["path"]);
        }
    // These must stop the test: with no areas the remainder below would divide by zero, and with
    // no toys there would be nothing to carry.
    ASSERT_GE(toys.size(), 2u);
    ASSERT_GE(areas.size(), 1u);
    std::string play = "wait 0.5\n";
    // Areas are handed out in turn and reused when there are more toys: with two areas, the third
    // toy goes to the first again. The wait gives each drop time to settle before the next drag.
    for (std::size_t i = 0; i < toys.size(); ++i)
        play += "drag @\"" + toys[i] + "\" @\"" + areas[i % areas.size()] + "\" 0.4\nwait 1\n";
    play += "wait 2\ndump live.json\n";
    writeText(box.work() / "play.txt", play);
    r = runBinary(box, flags({"--scene", "3", "--script", "play.txt", "--record", "rec.txt"}));
    ASSERT_EQ(r.code, 0) << r.err;
    writeText(box.work() / "replay.txt", readText(box.work() / "rec.txt") + "dump replay.json\n");
    for (int run = 0; run < 2; ++run) {
        // Neither scene nor seed is given, as the recording brings both. The second pass starts
        // with the files of the earlier runs already in the data directory and must still match.
        r = runBinary(box, flags({"--script", "replay.txt"}));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(readText(box.work() / "replay.json"), readText(box.work() / "live.json")) << "replay " << run;
    }
    EXPECT_NE(readText(box.work() / "live.json"), readText(box.work() / "look.json"));
}

// A live session the way the desktop runner drives one: uneven frame times, several fingers,
// a mouse of its own, a resize.
TEST(AutomationRecord, ReplayOfALiveSessionGivesTheSameDump) {
    Sandbox box;
    Options o;
    o.headless = true;
    o.contentDir = box.content().string();
    o.dataDir = (box.root / "data").string();
    o.settingsFile = (box.root / "settings.json").string();
    // The scene, the seed and the uneven frame times are left out of the replay's flags below, so
    // they can come only from the recording.
    o.scene = 1;
    o.seed = 99;
    o.recordFile = (box.work() / "live.txt").string();
    // Declared outside the block because the dump has to be taken while the session lives but is
    // compared after it has ended.
    std::string liveDump;
    {
        // The session is destroyed at the end of this block, before its recording is read back.
        std::ostringstream out, err;
        Session s(o, out, err);
        ASSERT_TRUE(s.ok()) << err.str();
        InputDevice& in = s.engine().inputDevice();
        Camera* cam = s.engine().mainCamera();
        // The device takes pixels, so the toy's world position is turned into a screen point
        // through the scene's camera.
        const Vec2 toy(cam->worldToScreen(Vec3(-2, 0, 0)));
        // None of these is the fixed step of a scripted wait, so the recording has to carry each
        // frame's own time. The dump holds the time, and a rounded value would show up there.
        const float deltas[] = {0.016f, 0.017f, 0.0169f, 0.033f};
        int k = 0;
        // Steps once with the next of the four times and starts over after the last; k keeps
        // counting across all the calls below.
        auto frame = [&] { s.step(deltas[k++ % 4]); };
        frame();
        in.touchDown(7, toy);
        frame();
        // Finger 7 moves in each of the twelve frames, reaching (120, -48) pixels from its start.
        // Finger 9 goes down in the fifth and up in the eighth, so the recording must keep the two
        // apart by number.
        for (int i = 1; i <= 12; ++i) {
            in.touchMove(7, toy + Vec2(10.0f * i, -4.0f * i));
            if (i == 5) in.touchDown(9, Vec2(900, 100));
            if (i == 8) in.touchUp(9);
            frame();
        }
        in.touchMove(7, toy + Vec2(200, 0));
        in.touchUp(7);  // moved and lifted between two frames
        frame();
        in.touchDrivesMouse = false;  // a mouse of its own, as on a desktop
        in.mouseMove(Vec2(300, 300));
        frame();
        in.mouseDown(0, Vec2(310, 305));
        frame();
        // The release, the back key and the resize all fall before the same frame and must be
        // replayed ahead of it too.
        in.mouseUp(0);
        in.backKey();
        s.engine().screen() = ScreenSize{1000, 700};
        frame();
        // One more frame runs at the new size, so the dump shows the scene after the resize has
        // been in force for two frames.
        frame();
        liveDump = dumpText(dumpScene(s.engine()));
    }
    const std::string rec = readText(box.work() / "live.txt");
    // These look for the parts that a scripted run would not produce by itself: the device's own
    // finger number, an uneven frame time and a resize in the middle.
    EXPECT_NE(rec.find("touch 7 down"), std::string::npos) << rec;
    EXPECT_NE(rec.find("frames 1 0.033"), std::string::npos) << rec;
    EXPECT_NE(rec.find("screen 1000 700"), std::string::npos) << rec;
    EXPECT_EQ(rec.find("# note"), std::string::npos) << rec;
    writeText(box.work() / "replay.txt", rec + "dump replayed.json\n");
    Outcome r = runHere(box, with(box.base(), {"--script", "replay.txt"}));
    ASSERT_EQ(r.code, 0) << r.err;
    // The texts must agree exactly. AutoKeeper's drift gives away a wrong seed or a lost frame,
    // and AutoFollower's moves a lost touch.
    EXPECT_EQ(readText(box.work() / "replayed.json"), liveDump);
}

}  // namespace
}  // namespace playset
