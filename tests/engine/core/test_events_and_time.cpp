// Events, timed sequences and delayed calls at the game's fixed 60 Hz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "support/World.h"

namespace playset {

// Runs a sequence chosen by the test and records on which frames its steps happen.
class SequenceProbe : public Behaviour {
public:
    std::vector<std::string> log;
    int counter = 0;
    // Doubles as the member that the delayed-call tests pass to invoke(). In frame 3 it logs
    // "tick@3".
    void Tick() { log.push_back("tick@" + std::to_string(frame())); }
    std::uint64_t frame() const { return engine().time().frameCount(); }
    static void describe(Fields<SequenceProbe>&) {}
};
PLAYSET_COMPONENT(SequenceProbe)

// Listens and never unsubscribes.
class ForgetfulEar : public Behaviour {
public:
    // Shared by all ears, so with two listening one raise adds 2.
    static inline PerEngine<int> heard{0};
    int own = 0;  // touched by every call: a call on a freed ear is a sanitizer error
    void Hear() {
        ++own;
        heard = heard + 1;
    }
    static void describe(Fields<ForgetfulEar>&) {}
};
PLAYSET_COMPONENT(ForgetfulEar)

namespace {

using test::World;

const char* kScene = R"({"name": "seq", "nodes": [{"name": "P", "components": [{"type": "SequenceProbe"}],
  "children": [{"name": "Q"}]}]})";

TEST(Events, RaiseCallsSubscribersInOrderAndChangesDuringARaiseWaitForTheNext) {
    Event<int> e;
    std::vector<std::string> calls;
    e.raise(1);  // nobody listens: nothing happens
    // Zero stands for "not subscribed yet". The first listener tests it so that it adds "late" in
    // one raise and not in both, which relies on subscribe returning a non-zero id.
    SubscriptionId late = 0;
    // Declared before the first listener because that one captures it by reference; the id is
    // filled in below, before the raise that uses it.
    SubscriptionId second = 0;
    e.subscribe([&](int v) {
        calls.push_back("first " + std::to_string(v));
        if (!late) late = e.subscribe([&](int w) { calls.push_back("late " + std::to_string(w)); });
        // Runs again in the second raise, when the entry has already gone, so removing an unknown
        // id must do nothing.
        e.unsubscribe(second);
    });
    second = e.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
    // Stands behind the removed entry, to show that removing one during a raise does not make the
    // next one be skipped.
    e.subscribe([&](int v) { calls.push_back("third " + std::to_string(v)); });
    e.raise(7);
    // "late" joined during the raise: not called in it; "second" left during it: not called after.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third 7"}));
    calls.clear();
    e.raise(8);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 8", "third 8", "late 8"}));
}

TEST(Events, UnsubscribeRemovesOnlyThatEntry) {
    struct Listener {
        int hits = 0;
        void on(int) { ++hits; }
    } a, b;
    Event<int> e;
    e.subscribe(&a, &Listener::on);
    e.subscribe(&a, &Listener::on);  // twice: two entries
    e.subscribe(&b, &Listener::on);
    // An entry is matched by object and member together. One of a's two goes and b's stays, so the
    // raise gives one hit each.
    e.unsubscribe(&a, &Listener::on);
    e.raise(0);
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 1);
    e.unsubscribe(&a, &Listener::on);
    e.unsubscribe(&a, &Listener::on);  // nothing left to remove: harmless
    e.raise(0);
    EXPECT_EQ(a.hits, 1);
    EXPECT_EQ(b.hits, 2);
}

TEST(Events, ADestroyedBehaviourIsNotCalledEvenIfItNeverUnsubscribed) {
    World w(R"({"name": "ears", "nodes": [{"name": "A", "components": [{"type": "ForgetfulEar"}]},
                                          {"name": "B", "components": [{"type": "ForgetfulEar"}]}]})");
    Event<> e;
    e.subscribe(w.node("/A")->getComponent<ForgetfulEar>(), &ForgetfulEar::Hear);
    e.subscribe(w.node("/B")->getComponent<ForgetfulEar>(), &ForgetfulEar::Hear);
    e.raise();
    EXPECT_EQ(ForgetfulEar::heard, 2);
    // One listener is destroyed as a component and the other with its whole node; both have to
    // fall silent.
    w->destroy(w.node("/A")->getComponent<ForgetfulEar>());
    w->destroy(w.node("/B"));
    e.raise();  // in the same frame: already gone
    w.frames(1);
    e.raise();  // freed
    EXPECT_EQ(ForgetfulEar::heard, 2);
}

// Each wait begins where the last one ended, so 0.05 s twice gives frames 3 and 6.
Routine waitThenTick(SequenceProbe* p, float seconds, int times) {
    for (int i = 0; i < times; ++i) {
        co_await wait(seconds);
        p->Tick();
    }
}

// Has no end of its own and runs until something stops it. The tick stands before the wait, so the
// first one happens while the routine is being started.
Routine everyFrame(SequenceProbe* p) {
    for (;;) {
        p->Tick();
        co_await nextFrame();
    }
}

TEST(Routines, WaitResumesOnTheFirstFrameWhoseTimeHasReachedIt) {
    struct Case { float seconds; int times; std::vector<std::string> expected; } cases[] = {
        // Started before frame 1: 0.05 s is three frames of 1/60 s.
        {0.05f, 2, {"tick@3", "tick@6"}},
        {1.0f / 60.0f, 3, {"tick@1", "tick@2", "tick@3"}},
        {0.0f, 2, {"tick@1", "tick@2"}},  // never in the frame the wait began
        {0.02f, 1, {"tick@2"}},            // 0.0333 >= 0.02 > 0.0167
        {0.1f, 1, {"tick@6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // A new world for each case starts the frame count over, which the expected frame numbers
        // rely on.
        World w(kScene);
        auto* p = w.node("/P")->getComponent<SequenceProbe>();
        p->startRoutine(waitThenTick(p, c.seconds, c.times));
        // The latest tick expected is in frame 6; the other six frames show that no more follow.
        w.frames(12);
        EXPECT_EQ(p->log, c.expected);
    }
}

TEST(Routines, RunUpToTheirFirstWaitAtOnceAndOncePerFrameAfter) {
    World w(kScene);
    auto* p = w.node("/P")->getComponent<SequenceProbe>();
    w.frames(2);
    p->startRoutine(everyFrame(p));
    // The start itself ticked, still in frame 2, before another frame was run.
    EXPECT_EQ(p->log, (std::vector<std::string>{"tick@2"}));
    w.frames(2);
    EXPECT_EQ(p->log, (std::vector<std::string>{"tick@2", "tick@3", "tick@4"}));
}

TEST(Routines, StopWhenStoppedDeactivatedOrDestroyedButDelayedCallsSurviveDeactivation) {
    enum class How { StopAll, DeactivateNode, DeactivateParent, DisableBehaviour, Destroy };
    struct Case { How how; bool routineRuns; bool delayedRuns; } cases[] = {
        {How::StopAll, false, true},
        {How::DeactivateNode, false, true},
        {How::DeactivateParent, false, true},
        {How::DisableBehaviour, true, true},  // a disabled behaviour keeps its sequences
        {How::Destroy, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        World w(R"({"name": "seq", "nodes": [{"name": "Root", "children": [
          {"name": "P", "components": [{"type": "SequenceProbe"}]}]}]})");
        auto* p = w.node("/Root/P")->getComponent<SequenceProbe>();
        p->startRoutine(everyFrame(p));
        int delayed = 0;
        // 0.1 s is six frames, so the call is still pending when the change is made after frame 1,
        // and the ten frames that follow reach it.
        p->delayCall([&] { ++delayed; }, 0.1f);
        w.frames(1);
        const std::size_t before = p->log.size();
        switch (c.how) {
            case How::StopAll: p->stopAllRoutines(); break;
            case How::DeactivateNode: w.node("/Root/P")->setActive(false); break;
            case How::DeactivateParent: w.node("/Root")->setActive(false); break;
            case How::DisableBehaviour: p->setEnabled(false); break;
            case How::Destroy: w->destroy(w.node("/Root/P")); break;
        }
        // The probe has been freed by the end of these frames, so its log can't be read any more;
        // the local counter can.
        if (c.how == How::Destroy) {
            w.frames(10);
            EXPECT_EQ(delayed, 0);
            continue;
        }
        w.frames(10);
        EXPECT_EQ(p->log.size() > before, c.routineRuns);
        EXPECT_EQ(delayed, c.delayedRuns ? 1 : 0);
        // Reactivating does not bring a stopped sequence back.
        if (!c.routineRuns) {
            // Switches both nodes on, whichever of them the case turned off.
            w.node("/Root")->setActive(true);
            w.node("/Root/P")->setActive(true);
            w.frames(2);
            EXPECT_EQ(p->log.size(), before);
        }
    }
}

TEST(DelayedCalls, InvokeRunsTheMemberOnceAfterItsTimeAndCanBeCancelled) {
    World w(kScene);
    auto* p = w.node("/P")->getComponent<SequenceProbe>();
    p->invoke(&SequenceProbe::Tick, 0.05f);
    EXPECT_TRUE(p->isInvoking(&SequenceProbe::Tick));
    w.frames(10);
    EXPECT_EQ(p->log, (std::vector<std::string>{"tick@3"}));
    EXPECT_FALSE(p->isInvoking(&SequenceProbe::Tick));

    p->invoke(&SequenceProbe::Tick, 0.05f);
    p->invoke(&SequenceProbe::Tick, 0.1f);
    // Two calls of the same member are pending, and one cancel drops both: the log keeps just the
    // tick from the first part.
    p->cancelInvoke(&SequenceProbe::Tick);
    w.frames(10);
    EXPECT_EQ(p->log.size(), 1u);
}

}  // namespace
}  // namespace playset
