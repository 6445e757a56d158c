// Nothing outlives what it acts for: tweens, timed sequences and delayed calls started by a
// behaviour die with it, wherever they act. Run under the sanitizer build, a step that ran on a
// destroyed behaviour is a use after free, not only a failed check.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/World.h"

namespace playset {

// Starts one of each kind of timed work when asked; each step touches the behaviour's own
// members, and counts in the engine, where the test can still read it after the behaviour is gone.
class OwnedWork : public Behaviour {
public:
    float seconds = 0.5f;
    bool startOnStart = false;
    Ref<Node> mover;  // the node its tween moves: its own when none

    static inline PerEngine<int> tweensDone{0};
    static inline PerEngine<int> routinesDone{0};
    static inline PerEngine<int> callsDone{0};

    void start() override {
        if (startOnStart) begin();
    }
    void begin() {
        Node* target = mover ? mover.get() : node();
        tweens().moveAxis(target, 0, 5.0f, seconds).setEase(Ease::Linear).onComplete([this] {
            ++ownSteps;
            tweensDone = tweensDone + 1;
        });
        startRoutine(Later());
        invoke(&OwnedWork::Ring, seconds);
    }
    Routine Later() {
        co_await wait(seconds);
        ++ownSteps;
        routinesDone = routinesDone + 1;
    }
    void Ring() {
        ++ownSteps;
        callsDone = callsDone + 1;
    }
    int ownSteps = 0;

    static void describe(Fields<OwnedWork>& f) {
        f.field("seconds", &OwnedWork::seconds);
        f.field("startOnStart", &OwnedWork::startOnStart);
        f.field("mover", &OwnedWork::mover);
    }
};
PLAYSET_COMPONENT(OwnedWork)

namespace {

using test::World;

const char* kScene = R"({"name": "own", "nodes": [
  {"name": "Root", "children": [{"name": "Worker", "components": [{"type": "OwnedWork"}]}]},
  {"name": "Box"}]})";

OwnedWork& worker(World& w) { return *w.node("/Root/Worker")->getComponent<OwnedWork>(); }

struct Done {
    int tweens, routines, calls;
    bool operator==(const Done&) const = default;
};
Done done() { return {OwnedWork::tweensDone, OwnedWork::routinesDone, OwnedWork::callsDone}; }

enum class Cut {
    DestroyComponent, DestroyNode, DestroyParent, DeactivateNode, DisableBehaviour, KillTweens, StopRoutines,
    CancelInvoke
};

struct CutCase {
    const char* name;
    Cut cut;
    Done after;        // which of the three steps still ran
    bool nodeArrives;  // the tween went on to its end
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutMidway : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutMidway, OnlyWhatTheBehaviourStillOwnsGoesOn) {
    const CutCase& c = GetParam();
    World w(kScene);
    w.frames(1);
    worker(w).begin();
    w.seconds(0.25f);  // halfway through all three
    Node* n = w.node("/Root/Worker");
    const float halfway = n->position().x;
    ASSERT_GT(halfway, 1.0f);
    ASSERT_LT(halfway, 4.0f);
    switch (c.cut) {
        case Cut::DestroyComponent: w->destroy(&worker(w)); break;
        case Cut::DestroyNode: w->destroy(n); break;
        case Cut::DestroyParent: w->destroy(w.node("/Root")); break;
        case Cut::DeactivateNode: n->setActive(false); break;
        case Cut::DisableBehaviour: worker(w).setEnabled(false); break;
        case Cut::KillTweens: worker(w).killTweens(); break;
        case Cut::StopRoutines: worker(w).stopAllRoutines(); break;
        case Cut::CancelInvoke: worker(w).cancelInvoke(); break;
    }
    w.seconds(1.0f);
    EXPECT_EQ(done(), c.after) << "tweens " << done().tweens << ", routines " << done().routines << ", calls "
                               << done().calls;
    if (c.cut == Cut::DestroyNode || c.cut == Cut::DestroyParent) return;
    if (c.nodeArrives) {
        EXPECT_EQ(n->position().x, 5.0f);
    } else {
        EXPECT_NEAR(n->position().x, halfway, 0.2f) << "the tween stopped where it was";
    }
    EXPECT_EQ(w->tweens().activeCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ownership, CutMidway,
    ::testing::Values(CutCase{"ComponentDestroyedNodeKept", Cut::DestroyComponent, {0, 0, 0}, false},
                      CutCase{"NodeDestroyed", Cut::DestroyNode, {0, 0, 0}, false},
                      CutCase{"ParentDestroyed", Cut::DestroyParent, {0, 0, 0}, false},
                      // Sequences stop with an inactive node; tweens and delayed calls go on.
                      CutCase{"NodeDeactivated", Cut::DeactivateNode, {1, 0, 1}, true},
                      CutCase{"BehaviourDisabled", Cut::DisableBehaviour, {1, 1, 1}, true},
                      CutCase{"TweensKilled", Cut::KillTweens, {0, 1, 1}, false},
                      CutCase{"RoutinesStopped", Cut::StopRoutines, {1, 0, 1}, true},
                      CutCase{"InvokesCancelled", Cut::CancelInvoke, {1, 1, 0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ownership, ATweenOfAnotherNodeDiesWithItsOwnerAndEndsQuietlyWithItsTarget) {
    for (bool destroyOwner : {true, false}) {
        SCOPED_TRACE(destroyOwner ? "owner destroyed" : "target destroyed");
        World w(kScene);
        auto& work = worker(w);
        work.mover = w.node("/Box");
        w.frames(1);
        work.begin();
        w.seconds(0.25f);
        const float halfway = w.node("/Box")->position().x;
        if (destroyOwner) w->destroy(&work);
        else w->destroy(w.node("/Box"));
        w.seconds(1.0f);
        EXPECT_EQ(OwnedWork::tweensDone, 0);
        if (destroyOwner) {
            EXPECT_NEAR(w.node("/Box")->position().x, halfway, 0.2f) << "the box is not moved by a dead owner";
        } else {
            EXPECT_EQ(work.ownSteps, 2) << "its sequence and delayed call are its own and still run";
        }
    }
}

TEST(Ownership, ACompletionStepThatDestroysAnotherOwnerEndingOnTheSameFrameStopsThatOnesStep) {
    World w(R"({"name": "two", "nodes": [{"name": "A", "components": [{"type": "OwnedWork"}]},
                                         {"name": "B", "components": [{"type": "OwnedWork"}]}]})");
    w.frames(1);
    auto* a = w.node("/A")->getComponent<OwnedWork>();
    Ref<OwnedWork> b(w.node("/B")->getComponent<OwnedWork>());
    // Both end on the same frame; A's own completion, run first, removes B.
    a->tweens().moveAxis(a->node(), 1, 1.0f, 0.5f).onComplete([&w, b] { w->destroy(b.get()); });
    b->begin();
    w.seconds(1.0f);
    EXPECT_FALSE(b);
    EXPECT_EQ(OwnedWork::tweensDone, 0);
    EXPECT_EQ(w.node("/B")->position().x, 5.0f) << "B's node had reached its end before B went";
}

TEST(Ownership, CopiesOwnTheirOwnWorkAndTheTemplateNeverRunsAny) {
    EngineConfig config;
    config.contentDir = std::filesystem::path(PLAYSET_TEST_DIR) / "fixtures" / "core_content";
    World w(R"({"name": "copies", "nodes": []})", config);
    Node* master = w->templateNode("core_worker");  // starts its work on start(), but never starts
    Node* first = w->instantiate(master);
    Node* second = w->instantiate(master);
    EXPECT_EQ(first->getComponent<OwnedWork>()->mover.get(), first) << "a copy moves itself, not the master";
    w.seconds(0.25f);
    w->destroy(first->getComponent<OwnedWork>());
    // A copy made now, mid-way through the others' work, starts its own from the beginning.
    Node* third = w->instantiate(second);
    w.seconds(1.0f);
    EXPECT_EQ(done(), (Done{2, 2, 2})) << "the second copy and the third, not the first";
    EXPECT_EQ(second->position().x, 5.0f);
    EXPECT_EQ(third->position().x, 5.0f);
    EXPECT_LT(first->position().x, 4.0f);
    EXPECT_EQ(master->position().x, 0.0f);
    EXPECT_EQ(master->getComponent<OwnedWork>()->ownSteps, 0);
}

TEST(Ownership, TweensOfAMissingNodeEndAtOnceAndQuietly) {
    World w(kScene);
    auto& work = worker(w);
    bool ran = false;
    work.tweens().scale(Ref<Node>().get(), 2.0f, 0.5f).onComplete([&] { ran = true; });
    w->tweens().fade(nullptr, 0.0f, 0.5f).onComplete([&] { ran = true; });
    w.seconds(1.0f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(w->tweens().activeCount(), 0u);
}

// Gameplay code starts its tweens through its behaviour, so that they die with it; the plain
// service may only pause, play, kill or ask about a node's tweens.
TEST(Ownership, GameplayCodeStartsNoTweenWithoutAnOwner) {
    namespace fs = std::filesystem;
    const std::regex unowned(
        R"(engine\(\)\s*\.\s*tweens\(\)\s*\.\s*(move|moveLocal|moveAxis|moveLocalAxis|rotate|rotateLocal|scale|scaleAxis|color|fade|jump|value)\s*\()");
    std::vector<std::string> offenders;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(PLAYSET_TEST_DIR).parent_path() / "game")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = readFileBytes(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), unowned); it != std::sregex_iterator(); ++it)
            offenders.push_back(entry.path().filename().string() + ": " + it->str());
    }
    EXPECT_TRUE(offenders.empty()) << "start these through the behaviour's own tweens(): "
                                   << ::testing::PrintToString(offenders);
}

}  // namespace
}  // namespace playset
