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
//
// Short clips are decoded once and kept. A long one (the music) is streamed from its file
// instead: decoded whole, 40 s of music would take 7 MB or more; when the stream is already taken,
// it is decoded like any other.
class SdlAudioDevice : public AudioDevice {
public:
    // `soundsDir` is where clip paths are relative to (content/sounds). With `openLater` the
    // device is opened by open() (the desktop opens it after the first frame: probing for a
    // device takes a while when there is none); sounds asked for before that start then.
    explicit SdlAudioDevice(std::filesystem::path soundsDir, bool openLater = false);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the device (once) and starts the sounds asked for so far that are still wanted.
    void open();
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
    static constexpr float kStreamSeconds = 10.0f;
    bool tryOpen(std::string& why);
    bool startStream(Voice voice, const AudioClip& clip, float volume, bool loop);
    bool streaming(Voice voice) const;
    void start(Voice voice, const AudioClip& clip, float volume, bool loop);
    Mix_Chunk* chunk(const std::string& path);
    int channelOf(Voice voice) const;

    std::filesystem::path dir_;
    bool open_ = false;
    bool subsystem_ = false;
    std::string status_, driver_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, Mix_Music*> streams_;
    Voice streamVoice_ = 0;  // voice last started on the stream
    std::vector<Voice> channelVoice_;  // voice last started on each channel
    std::vector<std::string> problems_;
    Voice last_ = 0;
    bool tried_ = false;
    struct Waiting {
        Voice voice;
        AudioClip clip;
        float volume;
        bool loop;
    };
    std::vector<Waiting> waiting_;  // asked for before the device was opened
};

}  // namespace playset::backend
