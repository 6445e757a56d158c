// Statics of a scene and of an engine: what one scene or one engine leaves behind is never seen
// by the next, and two engines alive at once each see their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "support/World.h"

namespace playset {

// A per-scene singleton with a lock, a per-engine counter and a per-engine event, as game
// behaviours keep them.
class SceneBoss : public Behaviour {
public:
    static inline PerScene<Ref<SceneBoss>> instance;
    static inline PerScene<bool> locked{false};
    static inline PerEngine<int> bosses{0};
    static inline PerEngine<Event<int>> OnShout;

    std::string label;
    bool sawItselfInUpdate = false;
    std::vector<int> heard;

    void awake() override {
        instance = this;
        bosses = bosses + 1;
    }
    void onEnable() override { OnShout.subscribe(this, &SceneBoss::Hear); }
    void onDisable() override { OnShout.unsubscribe(this, &SceneBoss::Hear); }
    void update() override { sawItselfInUpdate = instance == this; }
    void Hear(int v) { heard.push_back(v); }

    static void describe(Fields<SceneBoss>& f) { f.field("label", &SceneBoss::label); }
};
PLAYSET_COMPONENT(SceneBoss)

// What the scene's lock was when the scene's objects took their destroy steps.
class BossWatcher : public Behaviour {
public:
    static inline PerEngine<int> destroyedLocked{0};
    void onDestroy() override {
        if (SceneBoss::locked) destroyedLocked = destroyedLocked + 1;
    }
    static void describe(Fields<BossWatcher>&) {}
};
PLAYSET_COMPONENT(BossWatcher)

// A process-wide singleton whose node survives scene loads, as the music player keeps itself.
class MusicBox : public Behaviour {
public:
    static inline PerEngine<Ref<MusicBox>> instance;
    void awake() override {
        if (instance && instance != this) {
            engine().destroy(node());  // the scene's second copy gives way to the first
            return;
        }
        instance = this;
        engine().dontDestroyOnLoad(node());
    }
    static void describe(Fields<MusicBox>&) {}
};
PLAYSET_COMPONENT(MusicBox)

namespace {

using test::World;

std::string bossScene(const std::string& label) {
    return R"({"name": ")" + label + R"(", "nodes": [{"name": "Boss", "components": [
      {"type": "SceneBoss", "label": ")" + label + R"("}, {"type": "BossWatcher"}]}]})";
}

TEST(Statics, ASceneStartsWithItsOwnSingletonAndLocksWhileEngineValuesCarryOn) {
    World w(bossScene("first"));
    ASSERT_TRUE(SceneBoss::instance);
    EXPECT_EQ(SceneBoss::instance->label, "first");
    SceneBoss::locked = true;
    SceneBoss::OnShout.raise(1);
    Ref<SceneBoss> first = SceneBoss::instance.get();

    w->loadSceneFromJson(json::parse(bossScene("second")), "second.json");
    EXPECT_FALSE(first);
    EXPECT_EQ(BossWatcher::destroyedLocked, 1) << "the old scene's destroy steps still see its own values";
    ASSERT_TRUE(SceneBoss::instance);
    EXPECT_EQ(SceneBoss::instance->label, "second");
    EXPECT_FALSE(SceneBoss::locked) << "a new scene starts unlocked";
    EXPECT_EQ(SceneBoss::bosses, 2) << "an engine's values last across its scenes";
    EXPECT_EQ(SceneBoss::OnShout.subscriberCount(), 1u) << "only the new scene's boss listens";
    SceneBoss::OnShout.raise(2);
    EXPECT_EQ(SceneBoss::instance->heard, std::vector<int>{2});

    // A scene without a boss has none, rather than a stale one.
    w->loadSceneFromJson(json::parse(R"({"name": "empty", "nodes": []})"), "empty.json");
    EXPECT_FALSE(SceneBoss::instance);
    EXPECT_EQ(SceneBoss::OnShout.subscriberCount(), 0u);
}

TEST(Statics, AProcessWideSingletonOnASurvivingNodeLastsAcrossScenesButNotIntoTheNextEngine) {
    const std::string withMusic = R"({"name": "menu", "nodes": [{"name": "Music", "components": [{"type": "MusicBox"}]}]})";
    {
        World w(withMusic);
        Ref<MusicBox> first = MusicBox::instance.get();
        ASSERT_TRUE(first);
        w->loadSceneFromJson(json::parse(withMusic), "menu.json");  // the menu again, with its own copy
        w.frames(1);
        EXPECT_EQ(MusicBox::instance.get(), first.get());
        EXPECT_EQ(w->findObjectsOfType<MusicBox>().size(), 1u);
    }
    World next(R"({"name": "bare", "nodes": []})");
    EXPECT_FALSE(MusicBox::instance);
}

TEST(Statics, ANewEngineStartsFromTheInitialValues) {
    {
        World w(bossScene("old"));
        SceneBoss::locked = true;
        EXPECT_EQ(SceneBoss::bosses, 1);
    }
    EXPECT_FALSE(SceneBoss::instance) << "no engine: the initial value";
    SceneBoss::locked = true;  // no engine: dropped
    EXPECT_FALSE(SceneBoss::locked);
    World w(R"({"name": "bare", "nodes": []})");
    EXPECT_FALSE(SceneBoss::instance);
    EXPECT_FALSE(SceneBoss::locked);
    EXPECT_EQ(SceneBoss::bosses, 0);
    EXPECT_EQ(SceneBoss::OnShout.subscriberCount(), 0u);
}

TEST(Statics, TwoEnginesAliveAtOnceEachRunWithTheirOwn) {
    World a(bossScene("a"));
    World b(bossScene("b"));
    EXPECT_EQ(SceneBoss::instance->label, "b") << "outside their calls: the newest engine";
    Ref<SceneBoss> bossA = a.node("/Boss")->getComponent<SceneBoss>();
    Ref<SceneBoss> bossB = b.node("/Boss")->getComponent<SceneBoss>();
    a.frames(1);
    b.frames(1);
    EXPECT_TRUE(bossA->sawItselfInUpdate);
    EXPECT_TRUE(bossB->sawItselfInUpdate);
    SceneBoss::OnShout.raise(7);  // b's event
    EXPECT_TRUE(bossA->heard.empty());
    EXPECT_EQ(bossB->heard, std::vector<int>{7});
}

TEST(Statics, AnEngineThatGoesLeavesTheOtherOneCurrent) {
    World a(bossScene("a"));
    {
        World b(bossScene("b"));
        EXPECT_EQ(SceneBoss::instance->label, "b");
    }
    ASSERT_TRUE(SceneBoss::instance);
    EXPECT_EQ(SceneBoss::instance->label, "a");
    EXPECT_EQ(SceneBoss::bosses, 1);
}

}  // namespace
}  // namespace playset
