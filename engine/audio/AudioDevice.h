#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Assets.h"

namespace playset {

// Where sound goes: SDL_mixer in the game, a recorder in tests and headless runs.
class AudioDevice {
public:
    using Voice = std::uint64_t;
    virtual ~AudioDevice() = default;
    virtual Voice play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(Voice voice) = 0;
    virtual void setVolume(Voice voice, float volume) = 0;
};

// Records what was played; plays nothing.
class RecordingAudioDevice : public AudioDevice {
public:
    struct Played {
        std::string clip;
        float volume;
        bool loop;
    };
    Voice play(const AudioClip& clip, float volume, bool loop) override {
        played.push_back({clip.path, volume, loop});
        return ++last_;
    }
    void stop(Voice) override { ++stops; }
    void setVolume(Voice, float) override {}
    std::vector<Played> played;
    int stops = 0;

private:
    Voice last_ = 0;
};

}  // namespace playset
