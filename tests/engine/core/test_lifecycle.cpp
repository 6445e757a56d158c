// Lifecycle order, activation, destruction and references, seen through a probe that records
// every callback it gets.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/World.h"

namespace playset {

// Probes append lines such as "A.awake" to one shared log, and the tests compare what was added
// since it was last emptied. Building a World wakes and enables the active part of a scene, and
// frames(n) then runs whole frames. take() hands over the log and leaves it empty, so tests call
// it after their set-up frames to drop those lines. The log outlives a test, so both fixtures
// clear it first. The update-pass cases make their change from inside a running frame, through a
// function that the meddler calls once.
std::vector<std::string>& probeLog() {
    static std::vector<std::string> log;
    return log;
}

class LifeProbe : public Behaviour {
public:
    // Empty until the scene or the test sets it, so a probe added at run time logs ".awake" with
    // nothing before the dot.
    std::string label;
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
    // Lets scene JSON give the label, which is in place before awake: the first line logged is
    // already "A.awake".
    static void describe(Fields<LifeProbe>& f) { f.field("label", &LifeProbe::label); }

private:
    // Reads the label at the moment of the call, so a new label shows from the next callback on.
    void note(const char* what) { probeLog().push_back(label + "." + what); }
};
PLAYSET_COMPONENT(LifeProbe)

// Runs the test's meddling once, from its own update, in the middle of the update pass.
class Meddler : public Behaviour {
public:
    // Static, so a test can set it without looking up the component. It must be empty again before
    // another test runs.
    static inline std::function<void()> once;
    void update() override {
        probeLog().push_back("M.update");
        // Empties the slot before calling, so the next frame finds nothing to run. The local f
        // keeps the function alive during the call.
        if (auto f = std::exchange(once, nullptr)) f();
    }
};
PLAYSET_COMPONENT(Meddler)

// Classes that leave update() alone, directly or through a base that has one.
class Quiet : public Behaviour {};
// Declares no update() of its own and still has to be updated, through the one it inherits.
class Ticking : public LifeProbe {};

namespace {

using test::World;
using Log = std::vector<std::string>;

// A hierarchy A{B{C}, D(inactive){E}}; each node has a probe named after it.
const char* kTree = R"({"name": "life", "nodes": [
  {"name": "A", "components": [{"type": "LifeProbe", "label": "A"}], "children": [
    {"name": "B", "components": [{"type": "LifeProbe", "label": "B"}], "children": [
      {"name": "C", "components": [{"type": "LifeProbe", "label": "C"}]}]},
    {"name": "D", "active": false, "components": [{"type": "LifeProbe", "label": "D"}], "children": [
      {"name": "E", "components": [{"type": "LifeProbe", "label": "E"}]}]}]},
  {"name": "F", "components": [{"type": "LifeProbe", "label": "F"}]}]})";

Log take() { return std::exchange(probeLog(), {}); }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { probeLog().clear(); }
};

// D and E are absent because D is inactive. Start waits for the first frame, after every active
// probe was woken and enabled.
TEST_F(Lifecycle, SceneStartRunsEachStepForAllBeforeTheNextInHierarchyOrder) {
    World w(kTree);
    EXPECT_EQ(take(), (Log{"A.awake", "B.awake", "C.awake", "F.awake", "A.enable", "B.enable", "C.enable",
                           "F.enable"}));
    w.frames(1);
    EXPECT_EQ(take(), (Log{"A.start", "B.start", "C.start", "F.start", "A.update", "B.update", "C.update",
                           "F.update"}));
}

TEST_F(Lifecycle, InactiveSubtreeWakesWhenFirstActivatedAndStartsBeforeItsFirstUpdate) {
    World w(kTree);
    w.frames(1);
    take();
    w.node("/A/D")->setActive(true);
    EXPECT_EQ(take(), (Log{"D.awake", "E.awake", "D.enable", "E.enable"}));
    w.frames(1);
    Log log = take();
    // Gives the position of a line. A missing one counts as the end of the log, so a start that
    // never came fails the comparison.
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(at("D.start"), at("D.update"));
    EXPECT_LT(at("E.start"), at("E.update"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "D.start"), 1);
}

TEST_F(Lifecycle, DeactivatingAnAncestorDisablesTheSubtreeAndReactivatingEnablesItWithoutAwakeOrStart) {
    World w(kTree);
    w.frames(1);
    take();
    w.node("/A")->setActive(false);
    EXPECT_EQ(take(), (Log{"A.disable", "B.disable", "C.disable"}));  // D was never enabled
    // C's own switch is still on; it is inactive through its ancestor A. That is why switching A
    // on again is enough to bring C back.
    EXPECT_FALSE(w.node("/A/B/C")->activeInHierarchy());
    EXPECT_TRUE(w.node("/A/B/C")->activeSelf());
    w.frames(1);
    EXPECT_EQ(take(), (Log{"F.update"}));
    w.node("/A")->setActive(true);
    EXPECT_EQ(take(), (Log{"A.enable", "B.enable", "C.enable"}));
    // Deactivating a node that is already inactive below an inactive parent changes nothing.
    w.node("/A/D/E")->setActive(false);
    EXPECT_EQ(take(), Log{});
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeWakesAtOnceAndStartsNextFrame) {
    World w(kTree);
    w.frames(1);
    take();
    auto* p = w.node("/F")->addComponent<LifeProbe>();
    EXPECT_EQ(take(), (Log{".awake", ".enable"}));
    // Set after awake and enable have run, so those two lines have no label while start and update
    // say "G".
    p->label = "G";
    w.frames(1);
    Log log = take();
    EXPECT_NE(std::find(log.begin(), log.end(), "G.start"), log.end());
    EXPECT_LT(std::find(log.begin(), log.end(), "G.start"), std::find(log.begin(), log.end(), "G.update"));
}

TEST_F(Lifecycle, DisabledBehaviourIsNotUpdatedAndGetsEnableDisablePairs) {
    World w(kTree);
    w.frames(1);
    take();
    auto* f = w.node("/F")->getComponent<LifeProbe>();
    f->setEnabled(false);
    // Repeating the same state makes no second callback.
    f->setEnabled(false);
    EXPECT_EQ(take(), (Log{"F.disable"}));
    w.frames(1);
    Log log = take();
    EXPECT_EQ(std::find(log.begin(), log.end(), "F.update"), log.end());
    f->setEnabled(true);
    EXPECT_EQ(take(), (Log{"F.enable"}));
}

TEST_F(Lifecycle, DestroyInvalidatesReferencesAtOnceAndFreesAtTheEndOfTheFrame) {
    World w(kTree);
    w.frames(1);
    take();
    Node* b = w.node("/A/B");
    // Raw pointers are taken first, because the paths no longer lead to these nodes once B is
    // destroyed.
    Node* c = w.node("/A/B/C");
    Ref<Node> refB(b);
    Ref<Node> refC(w.node("/A/B/C"));
    Ref<LifeProbe> probeC(w.node("/A/B/C")->getComponent<LifeProbe>());
    w->destroy(b);
    // Destroying again, or destroying a child of a destroyed node, in the same frame is harmless.
    w->destroy(b);
    // The memory behind c is still there, since freeing waits for the end of the frame.
    w->destroy(c);
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refC);
    EXPECT_FALSE(probeC);
    // Disabling happens inside destroy(), parent first, while the destroy hooks come later.
    EXPECT_EQ(take(), (Log{"B.disable", "C.disable"}));
    EXPECT_EQ(w->find("B"), nullptr);
    EXPECT_EQ(w->nodeAtPath("/A/B"), nullptr);
    // The destroy hooks run at the end of the frame, after every update of that frame.
    w.frames(2);
    // Two frames: the hooks stand between the updates of the first and those of the second.
    EXPECT_EQ(take(), (Log{"A.update", "F.update", "B.destroy", "C.destroy", "A.update", "F.update"}));
    // A had B and D; D remains, although it is inactive.
    EXPECT_EQ(w.node("/A")->childCount(), 1u);
    EXPECT_NE(w->nodeAtPath("/A/D/E"), nullptr);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheNode) {
    World w(kTree);
    w.frames(1);
    take();
    auto* probe = w.node("/F")->getComponent<LifeProbe>();
    Ref<LifeProbe> ref(probe);
    w->destroy(probe);
    EXPECT_FALSE(ref);
    EXPECT_EQ(take(), (Log{"F.disable"}));
    w.frames(1);
    // F gets no update in the frame after its destruction, just its destroy hook at the end.
    EXPECT_EQ(take(), (Log{"A.update", "B.update", "C.update", "F.destroy"}));
    EXPECT_EQ(w.node("/F")->getComponent<LifeProbe>(), nullptr);
    EXPECT_NE(w->find("F"), nullptr);
}

TEST_F(Lifecycle, FindSeesActiveNodesOnlyAndPathsSeeAll) {
    World w(R"({"name": "find", "nodes": [
      {"name": "A", "tag": "Player", "children": [{"name": "Hidden", "active": false, "tag": "Fruit"}]},
      {"name": "B", "tag": "Fruit"}]})");
    EXPECT_EQ(w->find("Hidden"), nullptr);
    EXPECT_NE(w->nodeAtPath("/A/Hidden"), nullptr);
    EXPECT_EQ(w->findWithTag("Fruit"), w.node("/B"));
    // Hidden has the same tag but is inactive, which leaves one.
    EXPECT_EQ(w->findAllWithTag("Fruit").size(), 1u);
    EXPECT_EQ(w->find("/A"), w.node("/A"));
    EXPECT_EQ(w->find("Nobody"), nullptr);
}


// Probes A, B, then the meddler, then C, D, in creation order.
const char* kPass = R"({"name": "pass", "nodes": [
  {"name": "A", "components": [{"type": "LifeProbe", "label": "A"}]},
  {"name": "B", "components": [{"type": "LifeProbe", "label": "B"}]},
  {"name": "M", "components": [{"type": "Meddler"}]},
  {"name": "C", "components": [{"type": "LifeProbe", "label": "C"}]},
  {"name": "D", "components": [{"type": "LifeProbe", "label": "D"}]}]})";

// One change made in the middle of an update pass, with the full log expected from that frame and
// from the one after it. An empty `before` means that no preparation is needed.
struct PassCase {
    const char* name;
    std::function<void(World&)> before;   // before the frame
    std::function<void(World&)> meddle;   // from the meddler's update
    Log frame, next;                      // what that frame and the next one log
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

LifeProbe* probe(World& w, const char* path) { return w.node(path)->getComponent<LifeProbe>(); }

class UpdatePass : public ::testing::TestWithParam<PassCase> {
protected:
    void SetUp() override { probeLog().clear(); }
    // The stored function refers to a World local to the test body, so it must not be kept once
    // the test has ended.
    void TearDown() override { Meddler::once = nullptr; }
};

TEST_P(UpdatePass, ChangesMidPassReachOnlyThoseStillAhead) {
    const PassCase& c = GetParam();
    World w(kPass);
    w.frames(1);
    // Runs before the log is taken, so the callbacks of the preparation do not appear in the
    // expected lines.
    if (c.before) c.before(w);
    take();
    // Set after the first frame, which would otherwise have used it up.
    Meddler::once = [&] { c.meddle(w); };
    w.frames(1);
    EXPECT_EQ(take(), c.frame);
    w.frames(1);
    EXPECT_EQ(take(), c.next);
}

// An ordinary frame with all five updated, which most cases return to one frame after the change.
const Log kAll{"A.update", "B.update", "M.update", "C.update", "D.update"};

// When M runs, A and B have had their turn and C and D have not. So EnableOneBehind logs
// "A.enable" but no "A.update" until the next frame, while EnableOneAhead sees C updated at once.
// Updates follow the order of creation, not the hierarchy: the component added to A in the last
// case is updated after D. Its start comes before all updates of that frame.
INSTANTIATE_TEST_SUITE_P(
    Lifecycle, UpdatePass,
    ::testing::Values(
        PassCase{"DisableOneAhead", nullptr, [](World& w) { probe(w, "/C")->setEnabled(false); },
                 {"A.update", "B.update", "M.update", "C.disable", "D.update"}, {"A.update", "B.update", "M.update", "D.update"}},
        PassCase{"EnableOneAhead", [](World& w) { probe(w, "/C")->setEnabled(false); },
                 [](World& w) { probe(w, "/C")->setEnabled(true); },
                 {"A.update", "B.update", "M.update", "C.enable", "C.update", "D.update"}, kAll},
        PassCase{"EnableOneBehind", [](World& w) { probe(w, "/A")->setEnabled(false); },
                 [](World& w) { probe(w, "/A")->setEnabled(true); },
                 {"B.update", "M.update", "A.enable", "C.update", "D.update"}, kAll},
        PassCase{"SwitchOneBehindOffAndOn", nullptr,
                 [](World& w) {
                     // B was updated before M, so being switched off and on must not give it a
                     // second update in this frame.
                     probe(w, "/B")->setEnabled(false);
                     probe(w, "/B")->setEnabled(true);
                 },
                 {"A.update", "B.update", "M.update", "B.disable", "B.enable", "C.update", "D.update"}, kAll},
        PassCase{"DeactivateAndReactivateOneAhead", nullptr,
                 [](World& w) {
                     // C keeps its place ahead of D and is updated once, after both callbacks.
                     w.node("/C")->setActive(false);
                     w.node("/C")->setActive(true);
                 },
                 {"A.update", "B.update", "M.update", "C.disable", "C.enable", "C.update", "D.update"}, kAll},
        PassCase{"DestroyOneAhead", nullptr, [](World& w) { w->destroy(w.node("/C")); },
                 {"A.update", "B.update", "M.update", "C.disable", "D.update", "C.destroy"},
                 {"A.update", "B.update", "M.update", "D.update"}},
        PassCase{"AddOne", nullptr,
                 [](World& w) {
                     w.node("/D")->addComponent<LifeProbe>();
                     // back() picks the new probe, as D already had one. The label comes after
                     // awake and enable, so the next frame logs "G.start".
                     w.node("/D")->getComponents<LifeProbe>().back()->label = "G";
                     // Logs nothing and leaves update() alone; adding it must not disturb the
                     // order of the others.
                     w.node("/D")->addComponent<Quiet>();
                 },
                 {"A.update", "B.update", "M.update", ".awake", ".enable", "C.update", "D.update"},
                 {"G.start", "A.update", "B.update", "M.update", "C.update", "D.update", "G.update"}},
        PassCase{"AddOneWhoseUpdateIsInherited", nullptr,
                 [](World& w) { w.node("/A")->addComponent<Ticking>(); },
                 {"A.update", "B.update", "M.update", ".awake", ".enable", "C.update", "D.update"},
                 {".start", "A.update", "B.update", "M.update", "C.update", "D.update", ".update"}}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace playset
