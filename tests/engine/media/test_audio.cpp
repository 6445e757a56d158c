// Audio sources headless: "is playing" follows the clip's length on the engine clock, one-shots
// overlap, loops play until stopped, and the recording device hears all of it.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

// Three sources with different starts: Speaker plays on awake at half volume, Motor loops but
// waits for a Play call, and Quiet has no clip, so only one-shots can make it sound.
const char* kScene = R"({"name": "audio", "nodes": [
  {"name": "Speaker", "components": [{"type": "AudioSource", "clip": "click.ogg", "volume": 0.5, "playOnAwake": true}]},
  {"name": "Motor", "components": [{"type": "AudioSource", "clip": "machine.ogg", "loop": true}]},
  {"name": "Quiet", "components": [{"type": "AudioSource"}]}]})";

struct AudioWorld : World {
    AudioWorld() : World(kScene) {}
    AudioSource& source(const char* name) { return *node(std::string("/") + name)->getComponent<AudioSource>(); }
    // Tests take the length from the loaded clip, so a new recording does not break them. The name
    // has to exist, as the result is dereferenced unchecked.
    float length(const char* clip) { return engine().assets().audioClip(clip)->length; }
    // Frames until the source goes quiet (a bound keeps a broken source from hanging the test).
    int framesUntilQuiet(AudioSource& s) {
        // Checked before each frame, so a source that is already quiet gives 0. The limit of 6000
        // frames is 100 s at 60 frames a second.
        int n = 0;
        while (s.isPlaying() && n < 6000) frames(1), ++n;
        return n;
    }
};

TEST(AudioSourcePlayback, PlayOnStartLastsTheClipsLength) {
    AudioWorld w;
    const float len = w.length("click.ogg");
    ASSERT_GT(len, 0.0f);
    w.frames(1);
    AudioSource& s = w.source("Speaker");
    ASSERT_EQ(w.audio().played.size(), 1u);
    EXPECT_EQ(w.audio().played[0].clip, "click.ogg");
    EXPECT_FLOAT_EQ(w.audio().played[0].volume, 0.5f);
    EXPECT_TRUE(s.isPlaying());
    const int frames = w.framesUntilQuiet(s);
    // One and a half frames of slack, since playing can only end on a frame: a clip of 0.1 s is 6
    // frames, and 5, 6 or 7 pass.
    EXPECT_NEAR(frames / 60.0f, len, 1.5f / 60.0f);
    EXPECT_EQ(w.audio().stops, 0) << "a clip that ends by itself is not stopped";
}

TEST(AudioSourcePlayback, PlayRestartsAndStopSilences) {
    AudioWorld w;
    w.frames(1);
    AudioSource& s = w.source("Speaker");
    const float len = w.length("click.ogg");
    // Half the clip is used up first. A Play that merely carried on would leave about len / 2 and
    // miss the full length expected below.
    w.seconds(len * 0.5f);
    s.Play();  // from the beginning again: the full length from now
    EXPECT_EQ(w.audio().played.size(), 2u);
    // A restart takes a new voice, so the old one has to be stopped or both would sound.
    EXPECT_TRUE(w.audio().wasStopped(w.audio().played[0].voice));
    EXPECT_NEAR(w.framesUntilQuiet(s) / 60.0f, len, 1.5f / 60.0f);
    s.Play();
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(w.audio().wasStopped(w.audio().played.back().voice));
}

TEST(AudioSourcePlayback, OneShotsOverlapAndCountAsPlaying) {
    AudioWorld w;
    w.frames(1);
    AudioSource& q = w.source("Quiet");
    const AudioClipRef shortClip = w->assets().audioClip("click.ogg");
    const AudioClipRef longClip = w->assets().audioClip("machine.ogg");
    ASSERT_LT(shortClip->length, longClip->length);
    // Speaker has already played by now, so the one-shots are counted from here and not from zero.
    const std::size_t before = w.audio().played.size();
    q.PlayOneShot(longClip, 0.5f);
    w.frames(1);
    q.PlayOneShot(shortClip);
    EXPECT_EQ(w.audio().played.size(), before + 2);
    EXPECT_EQ(w.audio().stops, 0) << "the second one-shot does not cut the first";
    EXPECT_EQ(q.clip, nullptr);
    EXPECT_TRUE(q.isPlaying());
    // One frame ran between the long one-shot and this count, so that frame is taken off the
    // expected rest. Had the short clip replaced the long one's end, the count would come out near
    // the short length.
    EXPECT_NEAR(w.framesUntilQuiet(q) / 60.0f, longClip->length - 1.0f / 60.0f, 1.5f / 60.0f)
        << "busy until the longer one has ended";
}

TEST(AudioSourcePlayback, LoopPlaysUntilStoppedAndDisablingStops) {
    AudioWorld w;
    w.frames(1);
    AudioSource& m = w.source("Motor");
    EXPECT_FALSE(m.isPlaying()) << "no play on start";
    m.Play();
    EXPECT_TRUE(w.audio().played.back().loop);
    // Three full lengths, well past the point where a clip without loop would have gone quiet.
    w.seconds(w.length("machine.ogg") * 3.0f);
    EXPECT_TRUE(m.isPlaying());
    m.setEnabled(false);
    EXPECT_FALSE(m.isPlaying());
    EXPECT_TRUE(w.audio().wasStopped(w.audio().played.back().voice));
}

TEST(AudioSourcePlayback, NoClipPlaysNothing) {
    AudioWorld w;
    w.frames(1);
    const std::size_t before = w.audio().played.size();
    w.source("Quiet").Play();
    w.source("Quiet").PlayOneShot(nullptr);
    EXPECT_EQ(w.audio().played.size(), before);
    EXPECT_FALSE(w.source("Quiet").isPlaying());
}

}  // namespace
}  // namespace playset
