// The background music across scene changes, and a sound that repeats every 5 s.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/shell/BgSoundController.h"
#include "game/shell/SoundLopDelay.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

// Follows sounds over time by counting the voices the test audio has started. The music tests load
// scenes one after another in a single engine, then build a second engine, and check which player
// holds Instance() and whether its voice ran on. The loop test steps the clock in the tools scene
// to just before and just after a repeat is due.
std::filesystem::path fixturePath(const char* name) { return std::filesystem::path(PLAYSET_TEST_DIR) / "fixtures" / name; }

int voicesOf(World& w, const std::string& clipEnd) {
    int n = 0;
    for (auto& p : w.audio().played)
        if (p.clip.size() >= clipEnd.size() && p.clip.compare(p.clip.size() - clipEnd.size(), clipEnd.size(), clipEnd) == 0) ++n;
    return n;
}

TEST(BackgroundMusic, OnePlayerPlaysOnAcrossSceneChangesWithoutARestart) {
    World w(test::fixture("house_music_a.json"));
    w.frames(2);
    BgSoundController* first = BgSoundController::Instance();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(voicesOf(w, "pop.ogg"), 1);
    // back() needs a list that is not empty, which the ASSERT above has made sure of.
    const auto voice = w.audio().played.back().voice;
    // Away to the other scene and back three times; each new scene brings its own music node.
    for (const char* scene : {"house_music_b.json", "house_music_a.json", "house_music_b.json", "house_music_a.json",
                              "house_music_a.json", "house_music_a.json"}) {
        // The last two rounds load the scene that is already open, so a plain reload is covered as
        // well as a change.
        w->loadSceneFile(fixturePath(scene));
        w.frames(30);
        EXPECT_EQ(BgSoundController::Instance(), first) << scene;
        EXPECT_EQ(w->findObjectsOfType<BgSoundController>(true).size(), 1u) << scene;
    }
    EXPECT_EQ(voicesOf(w, "pop.ogg"), 1) << "neither doubled nor restarted";
    EXPECT_FALSE(w.audio().wasStopped(voice));
    EXPECT_TRUE(first->getComponent<AudioSource>()->isPlaying());
}

TEST(BackgroundMusic, ANewEngineStartsItsOwnPlayer) {
    {
        // The inner block ends the first world before the second is built, so the static
        // Instance() has to move on to the new engine and not keep the player that is gone.
        World w(test::fixture("house_music_a.json"));
        w.frames(1);
    }
    World w(test::fixture("house_music_a.json"));
    w.frames(1);
    ASSERT_NE(BgSoundController::Instance(), nullptr);
    EXPECT_EQ(&BgSoundController::Instance()->engine(), &w.engine());
    EXPECT_EQ(voicesOf(w, "pop.ogg"), 1);
}

TEST(SoundLoop, ClockSoundRepeatsEveryFiveSecondsCuttingALongerClip) {
    World w(test::fixture("house_tools.json"));
    w.frames(1);
    auto* clock = w.node("/Clock")->getComponent<AudioSource>();
    auto longer = std::make_shared<AudioClip>(*clock->clip);
    longer->length = 7.0f;  // longer than the period
    clock->clip = longer;
    // With the frame above, the clock stands just short of 5 s; 0.2 s more takes it past the first
    // repeat, and another 5 s past the second.
    w.seconds(4.9f);
    EXPECT_EQ(voicesOf(w, "tap.ogg"), 0);
    w.seconds(0.2f);
    EXPECT_EQ(voicesOf(w, "tap.ogg"), 1);
    const auto firstVoice = w.audio().played.back().voice;
    w.seconds(5.0f);
    EXPECT_EQ(voicesOf(w, "tap.ogg"), 2);
    EXPECT_TRUE(w.audio().wasStopped(firstVoice)) << "the 7 s clip is cut at 5 s and started again";
    // Hidden, it falls silent; shown again, it goes on.
    w.node("/Clock")->setActive(false);
    w.seconds(11.0f);
    EXPECT_EQ(voicesOf(w, "tap.ogg"), 2);
    w.node("/Clock")->setActive(true);
    // Eleven hidden seconds cover two periods, yet just one sound follows here: missed repeats are
    // not made up.
    w.seconds(5.1f);
    EXPECT_EQ(voicesOf(w, "tap.ogg"), 3);
}

}  // namespace
}  // namespace playset
