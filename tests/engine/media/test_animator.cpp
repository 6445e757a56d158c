// The animator: default state, restarting states, keyframe interpolation, events calling the
// registered members of the animator's node, reset to the initial pose, bad clip content.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "support/World.h"

namespace playset {

// The members that animation events of the fixture call.
class AnimProbe : public Behaviour {
public:
    // Calls in the order they arrive, each with its argument as text, so a single comparison
    // checks member, argument, order and count.
    std::vector<std::string> calls;
    // Filled from the scene. The value may name a clip file, or a controller file followed by #
    // and the name of one of its clips.
    AnimationClipRef clipToPlay;
    void Beat(int n) { calls.push_back("Beat " + std::to_string(n)); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    void Ping() { calls.push_back("Ping"); }
    // std::to_string writes six decimals, so 0.25 becomes "0.250000" and is cut to "0.25".
    void Volume(float v) { calls.push_back("Volume " + std::to_string(v).substr(0, 4)); }
    // Events find members by the names given here, not by the C++ names. An event whose name is
    // not among them is logged when it fires.
    static void describe(Fields<AnimProbe>& f) {
        f.field("clipToPlay", &AnimProbe::clipToPlay);
        f.method("Beat", &AnimProbe::Beat);
        f.method("Say", &AnimProbe::Say);
        f.method("Ping", &AnimProbe::Ping);
        f.method("Volume", &AnimProbe::Volume);
    }
};
// Lets scenes create the component from its type name, as the door scene below does.
PLAYSET_COMPONENT(AnimProbe)

// Scales its target from its own update, once, when told to.
class ScaleNudger : public Behaviour {
public:
    Ref<Node> target;
    // Zero means nothing is waiting. It is not registered in describe, so it is set from code and
    // not from a scene.
    float to = 0.0f;
    void update() override {
        // The exchange reads the value and clears it in one step, so each setting leads to exactly
        // one write. Without a live target the condition fails first and the value stays waiting.
        if (Node* n = target.get(); n && to != 0.0f) n->setLocalScale(Vec3(std::exchange(to, 0.0f)));
    }
    static void describe(Fields<ScaleNudger>& f) { f.field("target", &ScaleNudger::target); }
};
PLAYSET_COMPONENT(ScaleNudger)

namespace {

using test::World;

// Loads the shared hen scene and looks its nodes up anew on each call. The accessors dereference
// without a check, so the scene must keep these paths and components. calls() returns the probe's
// own list, which lets a test clear it between phases.
struct HenWorld : World {
    HenWorld() : World(test::fixture("media_animator.json")) {}
    Animator& animator() { return *node("/Hen")->getComponent<Animator>(); }
    std::vector<std::string>& calls() { return node("/Hen")->getComponent<AnimProbe>()->calls; }
    Node& head() { return *node("/Hen/Head"); }
    float headAngle() { return head().localEulerAngles().z; }
};

TEST(AnimatorPlayback, StartsInTheFirstClipAndListsClipsInOrder) {
    HenWorld w;
    w.frames(1);
    EXPECT_EQ(w.animator().currentState(), "idle");
    EXPECT_EQ(w.animator().clipNames(), (std::vector<std::string>{"idle", "peck"}));
    // With the first frame this makes 15, so that frame already counts towards the state's time.
    // The idle clip turns the head to 90 degrees at one second, and a quarter of that is 22.5.
    w.frames(14);  // 0.25 s
    EXPECT_NEAR(w.headAngle(), 22.5f, 0.01f);
}

TEST(AnimatorPlayback, KeyframesInterpolateAndHold) {
    HenWorld w;
    w.frames(1);
    w.animator().Play("peck");
    // Expected pose at a given number of frames after Play. Numbers blend linearly: x grows by 4
    // per second, so 6 frames or 0.1 s give 0.4, while scale goes from 1 to 2 and alpha from 1 to
    // 0 over the 30 frames.
    struct Sample { int frames; Vec3 position; float scale; bool bubble; float red, alpha; };
    // Frame counts since Play; each frame is 1/60 s.
    const Sample samples[] = {{6, {0.4f, 1, 0}, 1.2f, true, 1.0f, 0.8f},
                              {18, {1.2f, 1, 0}, 1.6f, false, 1.0f, 0.4f},
                              {30, {2.0f, 1, 0}, 2.0f, false, 1.0f, 0.0f},
                              {60, {2.0f, 1, 0}, 2.0f, false, 1.0f, 0.0f}};  // a clip that does not loop holds its end
    int done = 0;
    for (const Sample& s : samples) {
        // Sample frames count from Play, not from the sample before, so only the difference is
        // run: 6, 12, 12 and 30.
        w.frames(s.frames - done);
        done = s.frames;
        const Vec3 p = w.head().localPosition();
        EXPECT_NEAR(p.x, s.position.x, 1e-3f) << s.frames;
        EXPECT_NEAR(p.y, s.position.y, 1e-3f) << s.frames;
        EXPECT_NEAR(w.node("/Hen")->localScale().x, s.scale, 1e-3f) << s.frames;
        // An active flag cannot blend. It is read with activeSelf, which is the node's own flag
        // and leaves its parents out.
        EXPECT_EQ(w.node("/Hen/Head/Bubble")->activeSelf(), s.bubble) << s.frames;
        const Color c = w.head().getComponent<SpriteRenderer>()->color;
        EXPECT_NEAR(c.r, s.red, 1e-3f) << s.frames;
        EXPECT_NEAR(c.a, s.alpha, 1e-3f) << s.frames;
    }
    EXPECT_TRUE(w.animator().isStateFinished());
}

TEST(AnimatorPlayback, PlayRestartsAStateFromItsStart) {
    HenWorld w;
    w.frames(1);
    w.animator().Play("peck");
    w.frames(20);
    // Twenty frames at 4 units per second give about 1.33, clearly past the start, so the restart
    // below has something to undo.
    EXPECT_GT(w.head().localPosition().x, 1.0f);
    // Drops what the first run fired, so the list afterwards belongs to the second run alone.
    w.calls().clear();
    w.animator().Play("peck");
    w.frames(1);
    // Play sets the time back to 0 and the next frame adds one step, so x is 4 / 60, the same as 2
    // / 30.
    EXPECT_NEAR(w.animator().stateTime(), 1.0f / 60.0f, 1e-4f);
    EXPECT_NEAR(w.head().localPosition().x, 2.0f / 30.0f, 1e-3f);
    EXPECT_EQ(w.calls(), std::vector<std::string>{"Ping"}) << "the event at time 0 fires again";
}

TEST(AnimatorEvents, CallTheNamedMemberWithItsArgument) {
    HenWorld w;
    // Stops shortly before the idle clip's event, which fires within the next 0.1 s. Checking both
    // sides pins down its time without depending on the exact frame.
    w.seconds(0.45f);
    EXPECT_TRUE(w.calls().empty());
    w.seconds(0.1f);
    EXPECT_EQ(w.calls(), std::vector<std::string>{"Beat 7"});
    w.seconds(1.0f);  // the looping idle passes its event once per cycle
    EXPECT_EQ(w.calls(), (std::vector<std::string>{"Beat 7", "Beat 7"}));

    w.calls().clear();
    w.animator().Play("peck");
    w.seconds(1.0f);  // and a clip that has ended fires nothing more
    // No Beat appears although idle would have passed its event again within this second, so
    // leaving a state also ends its events. The peck clip is over after half of the time.
    EXPECT_EQ(w.calls(), (std::vector<std::string>{"Ping", "Say hi", "Volume 0.25"}));
}

TEST(AnimatorEvents, DisabledAnimatorStandsStill) {
    HenWorld w;
    w.seconds(0.25f);
    // Switched off before idle reaches its first event. If time ran on unseen during the next
    // second, the event would fire and the empty list below would show it.
    w.animator().setEnabled(false);
    const float angle = w.headAngle();
    w.seconds(1.0f);
    EXPECT_FLOAT_EQ(w.headAngle(), angle);
    EXPECT_TRUE(w.calls().empty());
    w.animator().setEnabled(true);
    w.frames(1);
    EXPECT_GT(w.headAngle(), angle) << "continues where it stood";
}

TEST(AnimatorRebind, RestoresThePoseAndTheDefaultState) {
    HenWorld w;
    w.frames(1);
    w.animator().Play("peck");
    w.seconds(0.5f);
    // Makes sure the clip has really changed the pose, so that the checks after Rebind do not pass
    // on values that never moved.
    ASSERT_FALSE(w.node("/Hen/Head/Bubble")->activeSelf());
    // No frame runs after this, so the restored values come from Rebind itself. It also shows that
    // Rebind works on a disabled animator.
    w.animator().setEnabled(false);
    w.animator().Rebind();
    EXPECT_EQ(w.head().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(w.node("/Hen")->localScale(), Vec3(1));
    EXPECT_TRUE(w.node("/Hen/Head/Bubble")->activeSelf());
    EXPECT_EQ(w.head().getComponent<SpriteRenderer>()->color, Color(1.0f));
    // Rebind drops the state that was playing as well as its pose, and time starts over at 0.
    EXPECT_EQ(w.animator().currentState(), "idle");
    EXPECT_FLOAT_EQ(w.animator().stateTime(), 0.0f);
}

TEST(AnimatorPlayback, ControllerGivenByCodeStartsItsDefaultState) {
    World w(R"({"name": "late", "nodes": [{"name": "Lamp", "components": [{"type": "Animator"}],
                                          "children": [{"name": "Glow", "scale": 1}]}]})");
    w.frames(1);
    Animator& a = *w.node("/Lamp")->getComponent<Animator>();
    EXPECT_EQ(a.currentState(), "");
    // A controller built by code needs a context just as one from a scene does; it ties the
    // loading to this engine.
    LoadContext ctx(w.engine(), "code");
    // Plain assignment to the field is enough. The animator picks the controller up while frames
    // run and starts its first clip without a call to Play.
    a.runtimeAnimatorController = AnimationController::fromJson(json::parse(R"({"clips": [{"name": "pulse", "loop": true,
        "tracks": [{"path": "Glow", "property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3}]}]}]})"), ctx);
    w.seconds(0.5f);
    EXPECT_EQ(a.currentState(), "pulse");
    // Halfway between the keys 1 and 3 is 2. One frame changes the scale by 2 / 60, about 0.033,
    // so the tolerance allows the start to be off by a frame.
    EXPECT_NEAR(w.node("/Lamp/Glow")->localScale().x, 2.0f, 0.05f);
    a.Rebind();
    EXPECT_EQ(w.node("/Lamp/Glow")->localScale(), Vec3(1)) << "the pose from when the controller arrived";
}

// Builds the path from the directory given to the build, so the file is not looked up by a bare
// relative name.
std::string animationFile(const char* name) {
    return (std::filesystem::path(PLAYSET_TEST_DIR) / "fixtures" / "animations" / name).string();
}

// Puts the animator and the probe on the same node, because events call members of the animator's
// own node. Leaf is the child that the door clips turn.
std::string doorScene(const std::string& controller, const std::string& clip) {
    return R"({"name": "door", "nodes": [{"name": "Door", "components": [
        {"type": "Animator", "runtimeAnimatorController": ")" + controller + R"("},
        {"type": "AnimProbe", "clipToPlay": ")" + clip + R"("}], "children": [{"name": "Leaf"}]}]})";
}

TEST(AnimatorContent, ControllerFilesListClipFilesAndInlineClips) {
    const std::string door = animationFile("door.json");
    // The part after # picks one clip out of the controller file, so the probe gets the close clip
    // without a file of its own.
    World w(doorScene(door, door + "#close"));
    Animator& a = *w.node("/Door")->getComponent<Animator>();
    AnimProbe& probe = *w.node("/Door")->getComponent<AnimProbe>();
    EXPECT_EQ(a.clipNames(), (std::vector<std::string>{"open", "close"}));
    ASSERT_TRUE(probe.clipToPlay);
    EXPECT_EQ(probe.clipToPlay->name, "close");
    // Runs past the end of the open clip, so the leaf holds its last angle of 80 and the event has
    // fired just once.
    w.seconds(0.6f);
    EXPECT_NEAR(w.node("/Door/Leaf")->localEulerAngles().y, 80.0f, 0.01f);
    EXPECT_EQ(probe.calls, std::vector<std::string>{"Say open"});
    // States go by their clip's name, so a clip reference held by a component is enough to choose
    // what to play.
    a.Play(probe.clipToPlay->name);
    w.seconds(0.6f);
    EXPECT_NEAR(w.node("/Door/Leaf")->localEulerAngles().y, 0.0f, 0.01f);
}

TEST(AnimatorContent, MissingClipFileIsNamed) {
    try {
        // Loading happens in the constructor, so this line has to throw. The next one is reached
        // only if a missing file went unnoticed.
        World w(doorScene(animationFile("broken.json"), animationFile("door_open.json")));
        FAIL() << "loaded";
    } catch (const LoadError& e) {
        EXPECT_EQ(e.field, "Animator.runtimeAnimatorController");
        // The field names the component's property in the scene, while the reason leads on into
        // the controller file. Clip numbers count from 0, so clips[1] is the second entry.
        EXPECT_NE(e.reason.find("clips[1]"), std::string::npos) << e.reason;
        EXPECT_NE(e.reason.find("no_such_clip.json"), std::string::npos) << e.reason;
    }
}

TEST(AnimatorPlayback, UnknownStateIsLoggedAndIgnored) {
    HenWorld w;
    w.frames(1);
    w.animator().Play("fly");
    // An unknown name does not stop the animator; the state that was playing stays current.
    EXPECT_EQ(w.animator().currentState(), "idle");
    EXPECT_TRUE(w->log().contains("no state \"fly\""));
}

TEST(AnimatorContent, BrokenClipsNameTheirPlace) {
    // One piece of text in a good scene, its broken replacement, and the field the error must
    // name. The last case renames the second clip to match the first, and the error points at
    // clips[1], the later of the two.
    struct Case { const char* from; const char* to; const char* field; };
    const Case cases[] = {
        {"\"property\": \"localRotation\"", "\"property\": \"rotation\"", "Animator.runtimeAnimatorController.clips[0].tracks[0].property"},
        {"{\"time\": 1, \"value\": [0, 0, 90]}", "{\"time\": -1, \"value\": [0, 0, 90]}", "Animator.runtimeAnimatorController.clips[0].tracks[0].keys[1].time"},
        {"\"function\": \"Beat\", \"arg\": 7", "\"function\": \"Beat\", \"arg\": [7]", "Animator.runtimeAnimatorController.clips[0].events[0].arg"},
        {"{\"name\": \"peck\"", "{\"name\": \"idle\"", "Animator.runtimeAnimatorController.clips[1]"},
    };
    const std::string good = test::fixture("media_animator.json");
    for (const Case& c : cases) {
        // Starts from a fresh copy, so each load has a single fault and the reported place can
        // only be that one.
        std::string scene = good;
        const auto at = scene.find(c.from);
        // The text must occur in the fixture exactly as written, spaces included. If the fixture
        // is reformatted this stops the test with the missing text, before replace would throw on
        // a bad position.
        ASSERT_NE(at, std::string::npos) << c.from;
        scene.replace(at, std::string(c.from).size(), c.to);
        try {
            World w(scene);
            // Records the failure and goes on to the other cases, where FAIL would leave the test.
            ADD_FAILURE() << "loaded with " << c.to;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.nodePath, "/Hen") << c.to;
            EXPECT_EQ(e.field, c.field) << c.to << ": " << e.reason;
        }
    }
}

TEST(AnimatorEvents, MemberNobodyHasIsLogged) {
    std::string scene = test::fixture("media_animator.json");
    const std::string from = "\"function\": \"Beat\"";
    scene.replace(scene.find(from), from.size(), "\"function\": \"Bleat\"");
    // A wrong member name does not stop the scene from loading. It comes up only when the event
    // fires, so the clip has to run past it first.
    World w(scene);
    w.seconds(0.6f);
    EXPECT_TRUE(w->log().contains("has a member \"Bleat\""));
}

// A finished state holds its pose against every other writer, also while it rests.
TEST(AnimatorPlayback, AFinishedStateKeepsHoldingItsPose) {
    // The order of the nodes matters: Early updates before the animator on Toy and Late after it,
    // which gives the two different results checked below.
    World w(R"({"name": "hold", "nodes": [
        {"name": "Early", "components": [{"type": "ScaleNudger", "target": "/Toy"}]},
        {"name": "Toy", "components": [{"type": "Animator", "runtimeAnimatorController": {"clips": [{"name": "boing",
            "tracks": [{"path": "", "property": "localScale", "keys": [{"time": 0, "value": 1}, {"time": 0.1, "value": 2}]}]}]}}]},
        {"name": "Late", "components": [{"type": "ScaleNudger", "target": "/Toy"}]}]})");
    Node* toy = w.node("/Toy");
    // The clip ends at 0.1 s, so the state has long finished and only its hold is at work from
    // here on.
    w.seconds(0.5f);
    ASSERT_EQ(toy->localScale(), Vec3(2));
    toy->setLocalScale(Vec3(5));  // by code between frames
    w.frames(1);
    EXPECT_EQ(toy->localScale(), Vec3(2));
    // Lets a few undisturbed frames pass, so the next write meets an animator that has had nothing
    // to correct for a while.
    w.frames(3);
    w.node("/Early")->getComponent<ScaleNudger>()->to = 7.0f;  // earlier in the pass: reset in that pass
    w.frames(1);
    EXPECT_EQ(toy->localScale(), Vec3(2));
    w.node("/Late")->getComponent<ScaleNudger>()->to = 3.0f;  // later in the pass: reset in the next
    w.frames(1);
    // Late writes after the animator has had its turn, so its 3 stays visible for this one frame.
    EXPECT_EQ(toy->localScale(), Vec3(3));
    w.frames(1);
    EXPECT_EQ(toy->localScale(), Vec3(2));
    // Another controller given while it rests starts its default state.
    LoadContext ctx(w.engine(), "code");
    // Both keys hold 4, so the expected scale does not depend on how far the new state has got
    // after one frame.
    toy->getComponent<Animator>()->runtimeAnimatorController = AnimationController::fromJson(json::parse(R"({"clips": [{"name": "grow",
        "tracks": [{"path": "", "property": "localScale", "keys": [{"time": 0, "value": 4}, {"time": 1, "value": 4}]}]}]})"), ctx);
    w.frames(1);
    EXPECT_EQ(toy->getComponent<Animator>()->currentState(), "grow");
    EXPECT_EQ(toy->localScale(), Vec3(4));
}

}  // namespace
}  // namespace playset
