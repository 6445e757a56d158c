#include "backend/SdlAudio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>

namespace playset::backend {

namespace {
// ALSA prints its own complaints to stderr while SDL probes for a device (eight lines on a
// machine without a sound card); SDL's error says the same in one line, which is what we log.
#ifndef __EMSCRIPTEN__  // the browser's sound has no ALSA, and its runtime loads no libraries
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif
void quietAlsa() {
#ifndef __EMSCRIPTEN__
    void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!lib) return;  // no ALSA on this system: nothing to quiet
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silentAlsaError);
    // Kept loaded: SDL opens the same library, and the handler must outlive its use.
#endif
}

constexpr int kChannels = 32, kMaxChannels = 128;
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

bool SdlAudioDevice::tryOpen(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    subsystem_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    open_ = true;
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, 0);
    return true;
}

SdlAudioDevice::SdlAudioDevice(std::filesystem::path soundsDir, bool openLater) : dir_(std::move(soundsDir)) {
    if (!openLater) open();
}

void SdlAudioDevice::open() {
    if (tried_) return;
    tried_ = true;
    struct StartWaiting {
        SdlAudioDevice& d;
        ~StartWaiting() {
            auto waiting = std::move(d.waiting_);
            d.waiting_.clear();
            if (!d.open_) return;
            // Each keeps the voice it was given, so later stops and volumes reach it.
            for (const Waiting& w : waiting) d.start(w.voice, w.clip, w.volume, w.loop);
        }
    } startWaiting{*this};
    static const bool quieted = (quietAlsa(), true);
    (void)quieted;
    std::string why;
    if (tryOpen(why)) {
        status_ = "Sound: " + driver_ + " driver, SDL_mixer";
        if (driver_ == "dummy" || driver_ == "disk") status_ += " (silent)";
        return;
    }
    // No device: SDL's dummy driver takes the sound and throws it away, so timing stays real.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why2;
    if (tryOpen(why2)) status_ = "No sound device (" + why + "); playing silently";
    else status_ = "No sound device (" + why + "); no sound at all (" + why2 + ")";
}

SdlAudioDevice::~SdlAudioDevice() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (auto& [path, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        for (auto& [path, m] : streams_)
            if (m) Mix_FreeMusic(m);
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    const auto file = (dir_ / path).string();
    Mix_Chunk* c = Mix_LoadWAV(file.c_str());
    if (!c) problems_.push_back("cannot play sound " + file + ": " + Mix_GetError());
    chunks_[path] = c;
    return c;
}

AudioDevice::Voice SdlAudioDevice::play(const AudioClip& clip, float volume, bool loop) {
    const Voice voice = ++last_;
    if (!tried_) {
        waiting_.push_back(Waiting{voice, clip, volume, loop});
        return voice;
    }
    start(voice, clip, volume, loop);
    return voice;
}

// A long clip on the stream, if the stream is free; false to play it as a decoded clip.
bool SdlAudioDevice::startStream(Voice voice, const AudioClip& clip, float volume, bool loop) {
    if (clip.length <= kStreamSeconds || Mix_PlayingMusic()) return false;
    auto it = streams_.find(clip.path);
    if (it == streams_.end()) {
        const auto file = (dir_ / clip.path).string();
        // Unreadable here means unreadable as a decoded clip too, which then says why.
        it = streams_.emplace(clip.path, Mix_LoadMUS(file.c_str())).first;
    }
    if (!it->second) return false;
    Mix_VolumeMusic(mixVolume(volume));
    if (Mix_PlayMusic(it->second, loop ? -1 : 1) != 0) return false;
    streamVoice_ = voice;
    return true;
}

bool SdlAudioDevice::streaming(Voice voice) const {
    return open_ && voice != 0 && voice == streamVoice_ && Mix_PlayingMusic();
}

void SdlAudioDevice::start(Voice voice, const AudioClip& clip, float volume, bool loop) {
    if (!open_) return;
    if (startStream(voice, clip, volume, loop)) return;
    Mix_Chunk* c = chunk(clip.path);
    if (!c) return;
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 && static_cast<int>(channelVoice_.size()) < kMaxChannels) {
        // All channels busy: make more rather than drop the sound.
        const int n = std::min(kMaxChannels, static_cast<int>(channelVoice_.size()) * 2);
        Mix_AllocateChannels(n);
        channelVoice_.resize(static_cast<std::size_t>(n), 0);
        ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    }
    if (ch < 0) return;
    Mix_Volume(ch, mixVolume(volume));
    channelVoice_[static_cast<std::size_t>(ch)] = voice;
}

// The channel still playing a voice; -1 once it ended or its channel went to another sound.
int SdlAudioDevice::channelOf(Voice voice) const {
    if (!open_ || voice == 0) return -1;
    for (std::size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == voice) return Mix_Playing(static_cast<int>(ch)) ? static_cast<int>(ch) : -1;
    return -1;
}

void SdlAudioDevice::stop(Voice voice) {
    std::erase_if(waiting_, [voice](const Waiting& w) { return w.voice == voice; });
    if (streaming(voice)) Mix_HaltMusic();
    if (int ch = channelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudioDevice::setVolume(Voice voice, float volume) {
    for (Waiting& w : waiting_)
        if (w.voice == voice) w.volume = volume;
    if (streaming(voice)) Mix_VolumeMusic(mixVolume(volume));
    if (int ch = channelOf(voice); ch >= 0) Mix_Volume(ch, mixVolume(volume));
}

int SdlAudioDevice::playingCount() const { return open_ ? Mix_Playing(-1) + (Mix_PlayingMusic() ? 1 : 0) : 0; }

std::vector<std::string> SdlAudioDevice::takeProblems() {
    std::vector<std::string> out;
    out.swap(problems_);
    return out;
}

}  // namespace playset::backend
