// Sound through SDL_mixer, and the way the game keeps running without a sound device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "backend/SdlAudio.h"

namespace playset::test {
namespace {

// Sets SDL_AUDIODRIVER for one test and puts the old value back.
class AudioDriver {
public:
    explicit AudioDriver(const char* value) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old, had_ = true;
        setenv("SDL_AUDIODRIVER", value, 1);
    }
    ~AudioDriver() {
        if (had_) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::string old_;
    bool had_ = false;
};

const std::filesystem::path kSounds = std::filesystem::path(PLAYSET_CONTENT_DIR) / "sounds";

TEST(SdlAudio, SilentDriverPlaysAndStopsClips) {
    AudioDriver driver("dummy");
    backend::SdlAudioDevice audio(kSounds);
    ASSERT_TRUE(audio.mixing()) << audio.status();
    EXPECT_EQ(audio.driver(), "dummy");
    EXPECT_NE(audio.status().find("silent"), std::string::npos) << audio.status();

    const AudioClip loop{"machine.ogg", 1.0f};
    const auto a = audio.play(loop, 0.5f, true);
    // Loops, so neither ends by itself while the test runs on a slow machine.
    const auto b = audio.play(AudioClip{"click.ogg", 0.1f}, 1.0f, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(audio.playingCount(), 2);
    audio.stop(a);
    EXPECT_EQ(audio.playingCount(), 1);
    audio.stop(a);  // stopping twice, or a voice long gone, does nothing
    audio.stop(12345);
    EXPECT_TRUE(audio.takeProblems().empty());
}

TEST(SdlAudio, StoppingAnOldVoiceLeavesTheSoundThatTookItsChannel) {
    AudioDriver driver("dummy");
    backend::SdlAudioDevice audio(kSounds);
    ASSERT_TRUE(audio.mixing());
    const auto first = audio.play(AudioClip{"pop.ogg", 0.1f}, 1.0f, false);
    audio.stop(first);
    const auto second = audio.play(AudioClip{"machine.ogg", 1.0f}, 1.0f, true);  // likely the same channel
    audio.stop(first);
    EXPECT_EQ(audio.playingCount(), 1);
    audio.stop(second);
    EXPECT_EQ(audio.playingCount(), 0);
}

TEST(SdlAudio, NoDeviceFallsBackToTheSilentDriverAndSaysSo) {
    AudioDriver driver("no-such-driver");
    backend::SdlAudioDevice audio(kSounds);
    EXPECT_TRUE(audio.mixing());
    EXPECT_EQ(audio.driver(), "dummy");
    EXPECT_EQ(audio.status().rfind("No sound device (", 0), 0u) << audio.status();
    EXPECT_NE(audio.status().find("playing silently"), std::string::npos) << audio.status();
    EXPECT_EQ(audio.status().find('\n'), std::string::npos);  // one line
    EXPECT_GT(audio.play(AudioClip{"tap.ogg", 0.1f}, 1.0f, false), 0u);
}

TEST(SdlAudio, MissingClipIsReportedOnceAndNothingElseBreaks) {
    AudioDriver driver("dummy");
    backend::SdlAudioDevice audio(kSounds);
    const AudioClip gone{"gone.ogg", 1.0f};
    const auto v1 = audio.play(gone, 1.0f, false);
    const auto v2 = audio.play(gone, 1.0f, false);
    EXPECT_NE(v1, v2);
    audio.stop(v1);
    audio.setVolume(v2, 0.3f);
    const auto problems = audio.takeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("gone.ogg"), std::string::npos);
    EXPECT_EQ(audio.playingCount(), 0);
}

// Long clips are streamed from their file, one at a time; a second one while the stream is taken
// is decoded like any clip. Either way a voice stops and changes volume the same.
TEST(SdlAudio, LongClipsPlayStreamedOrDecodedAlike) {
    AudioDriver driver("dummy");
    backend::SdlAudioDevice audio(kSounds);
    ASSERT_TRUE(audio.mixing());
    const AudioClip music{"music_house.ogg", 40.0f};
    const auto first = audio.play(music, 0.35f, true);
    const auto second = audio.play(music, 0.35f, true);
    const auto effect = audio.play(AudioClip{"machine.ogg", 1.0f}, 1.0f, true);
    EXPECT_EQ(audio.playingCount(), 3);
    EXPECT_EQ(Mix_VolumeMusic(-1), 45);  // 0.35 of full
    audio.setVolume(first, 0.1f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 13);
    audio.stop(first);
    EXPECT_EQ(audio.playingCount(), 2);
    audio.stop(first);  // gone already: the other two play on
    EXPECT_EQ(audio.playingCount(), 2);
    audio.stop(second);
    EXPECT_EQ(audio.playingCount(), 1);
    // The stream is free again for the next long clip.
    const auto third = audio.play(music, 0.35f, false);
    EXPECT_EQ(audio.playingCount(), 2);
    audio.stop(effect);
    audio.stop(third);
    EXPECT_EQ(audio.playingCount(), 0);
    EXPECT_TRUE(audio.takeProblems().empty());
}

// Opened late (the desktop opens the device after its first frame): what was asked for before
// starts then, as long as it was not stopped meanwhile, with the volume it was last given.
TEST(SdlAudio, SoundsAskedForBeforeTheDeviceOpensStartWhenItOpens) {
    AudioDriver driver("dummy");
    backend::SdlAudioDevice audio(kSounds, true);
    EXPECT_FALSE(audio.mixing());
    const auto music = audio.play(AudioClip{"music_house.ogg", 40.0f}, 0.35f, true);
    const auto loop = audio.play(AudioClip{"machine.ogg", 1.0f}, 1.0f, true);
    const auto stopped = audio.play(AudioClip{"click.ogg", 0.1f}, 1.0f, true);
    audio.setVolume(music, 0.2f);
    audio.stop(stopped);
    EXPECT_EQ(audio.playingCount(), 0);
    audio.open();
    ASSERT_TRUE(audio.mixing()) << audio.status();
    EXPECT_EQ(audio.playingCount(), 2);
    EXPECT_EQ(Mix_VolumeMusic(-1), 26);
    audio.stop(music);
    EXPECT_EQ(audio.playingCount(), 1);
    audio.stop(loop);
    EXPECT_EQ(audio.playingCount(), 0);
}

}  // namespace
}  // namespace playset::test
