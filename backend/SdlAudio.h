#pragma once
#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace playset::backend {

// Sound through SDL_mixer (WAV and OGG). Without a sound device (a server, CI) it falls back
// to SDL's silent driver so the game runs the same; if even that cannot open, plays nothing.
class SdlAudioDevice : public AudioDevice {
public:
    // `soundsDir` is where clip paths are relative to (content/sounds).
    explicit SdlAudioDevice(std::filesystem::path soundsDir);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // One line for the log saying where sound goes.
    const std::string& status() const { return status_; }
    bool mixing() const { return open_; }
    // The SDL audio driver in use ("pulseaudio", "dummy"), empty when none.
    const std::string& driver() const { return driver_; }

    Voice play(const AudioClip& clip, float volume, bool loop) override;
    void stop(Voice voice) override;
    void setVolume(Voice voice, float volume) override;

    // Clips that could not be loaded, one line each, since the last call.
    std::vector<std::string> takeProblems();
    int playingCount() const;

private:
    bool tryOpen(std::string& why);
    Mix_Chunk* chunk(const std::string& path);
    int channelOf(Voice voice) const;

    std::filesystem::path dir_;
    bool open_ = false;
    bool subsystem_ = false;
    std::string status_, driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::vector<Voice> channelVoice_;  // voice last started on each channel
    std::vector<std::string> problems_;
    Voice last_ = 0;
};

}  // namespace playset::backend
