#pragma once
#include <cstdint>
#include <string>
#include <utility>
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
        Voice voice = 0;
    };
    Voice play(const AudioClip& clip, float volume, bool loop) override {
        played.push_back({clip.path, volume, loop, ++last_});
        return last_;
    }
    void stop(Voice v) override {
        ++stops;
        stopped.push_back(v);
    }
    void setVolume(Voice v, float volume) override { volumeChanges.emplace_back(v, volume); }
    // Was this voice stopped before its end?
    bool wasStopped(Voice v) const {
        for (Voice s : stopped)
            if (s == v) return true;
        return false;
    }
    std::vector<Played> played;
    int stops = 0;
    std::vector<Voice> stopped;
    std::vector<std::pair<Voice, float>> volumeChanges;

private:
    Voice last_ = 0;
};

}  // namespace playset
