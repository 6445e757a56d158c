// The monkey: every scene of the build list played by a child for thousands of events, the
// same seed playing the same game, only points on the glass, and its checks catching the
// faults they are there for.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <limits>
#include <sstream>

#include "app/Monkey.h"
#include "engine/Engine.h"
#include "engine/content/Project.h"
#include "game/input/CameraController.h"
#include "tests/support/World.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

bool touchBegan(Engine& e) {
    const Input& in = e.input();
    for (const Touch& t : in.touches())
        if (t.phase == TouchPhase::Began) return true;
    return false;
}

// Once touched, holds the pan lock for good (taking it back every frame from whoever clears it).
class MonkeyLockKeeper : public Behaviour {
public:
    bool touched = false;
    void update() override {
        touched = touched || touchBegan(engine());
        if (touched) CameraController::stop = true;
    }
    void onDestroy() override { CameraController::stop = false; }
    static void describe(Fields<MonkeyLockKeeper>& f) { f.field("touched", &MonkeyLockKeeper::touched); }
};
PLAYSET_COMPONENT(MonkeyLockKeeper)

// Leaves a crumb for every touch and never sweeps up.
class MonkeyHoarder : public Behaviour {
public:
    void update() override {
        if (touchBegan(engine())) engine().createNode("Crumb", node());
    }
    static void describe(Fields<MonkeyHoarder>&) {}
};
PLAYSET_COMPONENT(MonkeyHoarder)

// Lifts the picture of its (fixed) toy onto the drag layer at a touch and leaves it there.
class MonkeyDragLayerLeaver : public Behaviour {
public:
    void update() override {
        if (touchBegan(engine()))
            if (auto* sr = node()->getComponent<SpriteRenderer>()) sr->sortingLayerName = "Drag_Layer";
    }
    static void describe(Fields<MonkeyDragLayerLeaver>&) {}
};
PLAYSET_COMPONENT(MonkeyDragLayerLeaver)

// After a while its position stops being a number.
class MonkeyNaN : public Behaviour {
public:
    int frames = 0;
    void update() override {
        if (++frames == 900) node()->setLocalPosition(Vec3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    }
    static void describe(Fields<MonkeyNaN>& f) { f.field("frames", &MonkeyNaN::frames); }
};
PLAYSET_COMPONENT(MonkeyNaN)

// Crashes after a while, as a fault in the game would.
class MonkeyCrasher : public Behaviour {
public:
    int frames = 0;
    void update() override {
        if (++frames == 300) std::raise(SIGSEGV);
    }
    static void describe(Fields<MonkeyCrasher>& f) { f.field("frames", &MonkeyCrasher::frames); }
};
PLAYSET_COMPONENT(MonkeyCrasher)

// The small pan-and-drag scene with one more node that carries `component`.
std::unique_ptr<test::World> mischiefWorld(const std::string& component) {
    json scene = json::parse(test::fixture("drag_camera.json"));
    json node = {{"name", "Mischief"},
                 {"position", json::array({3, -2, 0})},
                 {"components", json::array({{{"type", "SpriteRenderer"}, {"sprite", "sandbox/block.svg"}},
                                             {{"type", "Interactable"}, {"isAllowToDrag", false}},
                                             {{"type", component}}})}};
    scene["nodes"].push_back(node);
    return std::make_unique<test::World>(scene.dump());
}

monkey::Report playWorld(test::World& w, const monkey::Config& c, std::ostream& out, std::ostream& err) {
    monkey::Host host{w.engine(), [&](float d) { w.engine().frame(d); },
                      [](int, std::string& why) {
                          why = "the test world opens no other scene";
                          return false;
                      },
                      &w.platform()};
    return monkey::play(host, c, out, err);
}

struct FaultCase {
    std::string name;
    std::string component;
    std::string check;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class MonkeyFinds : public ::testing::TestWithParam<FaultCase> {};

TEST_P(MonkeyFinds, TheFaultWithTheSeedAndEventOfItsFirstSighting) {
    auto w = mischiefWorld(GetParam().component);
    monkey::Config c;
    c.seed = 3;
    c.events = 4000;
    c.checkEvery = 500;
    std::ostringstream out, err;
    const monkey::Report r = playWorld(*w, c, out, err);
    const monkey::Fault* f = r.firstFailure();
    ASSERT_NE(f, nullptr) << out.str();
    EXPECT_EQ(f->check, GetParam().check) << err.str();
    EXPECT_GT(f->event, 0);
    EXPECT_LE(f->event, c.events);
    EXPECT_EQ(r.exitCode(), 3);
    // The first failure stops the run and names what to replay.
    EXPECT_TRUE(r.stoppedEarly);
    EXPECT_NE(err.str().find("FAIL seed 3 event " + std::to_string(f->event) + " "), std::string::npos) << err.str();
    EXPECT_NE(out.str().find("first failure " + f->check + " at seed 3 event " + std::to_string(f->event)), std::string::npos)
        << out.str();
}

INSTANTIATE_TEST_SUITE_P(Mischief, MonkeyFinds,
                         ::testing::Values(FaultCase{"PanLockLeftSet", "MonkeyLockKeeper", "pan-lock"},
                                           FaultCase{"NodesThatPileUp", "MonkeyHoarder", "node-growth"},
                                           FaultCase{"PictureLeftOnTheDragLayer", "MonkeyDragLayerLeaver", "drag-layer"},
                                           FaultCase{"PositionThatIsNotANumber", "MonkeyNaN", "transform-finite"}),
                         [](const auto& info) { return info.param.name; });

TEST(Monkey, AWellBehavedSceneHasNoFaultAndTheFirstPositionFaultIsSeenInItsFrame) {
    // The plain scene passes; with a position going bad at frame 900, the fault is seen then,
    // not at the next checkpoint.
    auto plain = test::World::fromFile(std::string(PLAYSET_TEST_DIR) + "/fixtures/drag_camera.json");
    monkey::Config c;
    c.seed = 4;
    c.events = 3000;
    c.checkEvery = 500;
    std::ostringstream out, err;
    EXPECT_EQ(playWorld(*plain, c, out, err).exitCode(), 0) << out.str() << err.str();

    auto bad = mischiefWorld("MonkeyNaN");
    std::ostringstream out2, err2;
    const monkey::Report r = playWorld(*bad, c, out2, err2);
    ASSERT_NE(r.firstFailure(), nullptr);
    EXPECT_EQ(bad->engine().time().frameCount(), 900u);
    EXPECT_LT(r.firstFailure()->event, c.checkEvery);
}

TEST(Monkey, ACrashNamesTheSeedAndTheEvent) {
    auto w = mischiefWorld("MonkeyCrasher");
    monkey::Config c;
    c.seed = 5;
    c.events = 5000;
    auto play = [&] {
        std::ostringstream out, err;
        playWorld(*w, c, out, err);
    };
    EXPECT_DEATH(play(), "monkey: CRASH seed 5 event [1-9][0-9]* scene -1");
}

// ---- the real game ------------------------------------------------------------------------------

struct SceneCase {
    int index;
    std::string name;
};

// Every scene of the build list, read when the tests are listed: a new scene is played
// without a change here.
std::vector<SceneCase> builtScenes() {
    std::vector<SceneCase> out;
    const Project p = Project::load(fs::path(PLAYSET_CONTENT_DIR) / "project.json");
    for (std::size_t i = 0; i < p.scenes.size(); ++i)
        if (!p.scenes[i].empty())
            out.push_back({static_cast<int>(i), "Scene" + std::to_string(i) + "_" + fs::path(p.scenes[i]).stem().string()});
    return out;
}

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.name; }

class MonkeyPlays : public ::testing::TestWithParam<SceneCase> {};

TEST_P(MonkeyPlays, ThousandsOfEventsAndNothingAChildWouldNoticeGoesWrong) {
    const int scene = GetParam().index;
    std::ostringstream out, err;
    const int code = monkey::runMonkey({"--seed", std::to_string(1000 + scene), "--events", "8000", "--check-every",
                                        "1000", "--scene", std::to_string(scene), "--quiet"},
                                       out, err);
    EXPECT_EQ(code, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("8000 events"), std::string::npos) << out.str();
}

INSTANTIATE_TEST_SUITE_P(BuildList, MonkeyPlays, ::testing::ValuesIn(builtScenes()),
                         [](const auto& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MonkeyPlays);

class TempDir {
public:
    TempDir() {
        std::string base = (fs::temp_directory_path() / "playset-monkey-test-XXXXXX").string();
        if (::mkdtemp(base.data())) path = base;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

monkey::Config gameConfig(std::uint32_t seed) {
    monkey::Config c;
    c.seed = seed;
    c.events = 2500;
    c.checkEvery = 1000;
    c.quiet = true;
    c.scenes = {builtScenes().back().index};
    return c;
}

TEST(Monkey, TheSameSeedPlaysTheSameGameAnotherSeedAnother) {
    auto run = [](std::uint32_t seed) {
        TempDir dir;
        Options o;
        o.dataDir = dir.path.string();
        std::ostringstream out, err;
        auto r = monkey::playHeadless(gameConfig(seed), o, out, err);
        EXPECT_TRUE(r.has_value()) << err.str();
        return r.value_or(monkey::Report{});
    };
    const monkey::Report a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a.trace, b.trace);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.events, b.events);
    EXPECT_NE(a.trace, c.trace);
    EXPECT_NE(a.state, c.state);
}

// Every point a finger or the mouse reaches is on the screen, at the size it has then; and the
// run uses several fingers, cancelled touches, the back key and resizes. (The mouse is a finger
// on the desktop, so its drags are among the touches of the recording.)
TEST(Monkey, TouchesOnlyTheGlassAndPlaysLikeAChild) {
    TempDir dir;
    Options o;
    o.dataDir = dir.path.string();
    o.recordFile = (dir.path / "run.txt").string();
    std::ostringstream out, err;
    monkey::Config c = gameConfig(11);
    c.events = 6000;
    // The sandbox, whatever scenes the build list gains: which gestures a seed makes depends on
    // the scene, and this run must hold a back key among them.
    c.scenes = {3};
    ASSERT_TRUE(monkey::playHeadless(c, o, out, err).has_value()) << err.str();

    std::ifstream in(o.recordFile);
    std::string line;
    int w = 0, h = 0, resizes = 0, downs = 0, cancels = 0, backs = 0, fingerIds = 0, offGlass = 0;
    std::set<std::string> fingers;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> t{std::istream_iterator<std::string>(words), {}};
        if (t.empty()) continue;
        if (t[0] == "screen") {
            w = std::stoi(t[1]);
            h = std::stoi(t[2]);
            ++resizes;
            continue;
        }
        if (t[0] == "key") ++backs;
        if (t[0] != "touch" && t[0] != "mouse") continue;
        std::size_t k = 1;
        if (t[0] == "touch" && t.size() > 2 && t[1] != "down" && t[1] != "move" && t[1] != "up" && t[1] != "cancel") {
            fingers.insert(t[1]);
            k = 2;
        }
        const std::string& what = t[k];
        if (t[0] == "touch" && what == "down") ++downs;
        if (what == "cancel") ++cancels;
        if ((what == "down" || what == "move") && t.size() >= k + 3) {
            const float x = std::stof(t[k + 1]), y = std::stof(t[k + 2]);
            if (x < 0 || y < 0 || x >= static_cast<float>(w) || y >= static_cast<float>(h)) {
                ++offGlass;
                ADD_FAILURE() << "off the " << w << "x" << h << " screen: " << line;
            }
        }
    }
    fingerIds = static_cast<int>(fingers.size());
    EXPECT_EQ(offGlass, 0);
    EXPECT_GT(resizes, 1);
    EXPECT_GT(downs, 100);
    EXPECT_GT(cancels, 0);
    EXPECT_GT(backs, 0);
    EXPECT_GT(fingerIds, 1);  // several fingers, not only finger 0
}

TEST(Monkey, BadFlagsAreRefusedWithWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"--scene", "99"}, "--scene 99: no such scene in the build list (it has "},
        {{"--scene", "2", "--all-scenes"}, "excludes"},
        {{"--events", "-1"}, "--events"},
        {{"--size", "12x"}, "--size: expected WxH"},
        {{"--wobble"}, "wobble"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(monkey::runMonkey(c.args, out, err), 2) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace playset
