/*
 * Starts and stops voices on the audio device and works out from the engine clock, without asking
 * the device, whether they still sound. Play() records the start time, length and loop flag of the
 * main voice, and isPlayingMain() and time() calculate from those. One-shots sit in a list with
 * their end times, which prune() clears of finished entries. Disabling or destroying the source
 * goes through Stop().
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace playset {

void AudioSource::Play() {
    if (playing_) engine().audio().stop(voice_);
    playing_ = false;
    if (!clip) return;
    voice_ = engine().audio().play(*clip, effectiveVolume(), loop);
    appliedVolume_ = effectiveVolume();
    startedAt_ = engine().time().time();
    playing_ = true;
    // Copies of loop and length, so changing either field or the clip later does not alter the
    // timing of the voice already running.
    playedLoop_ = loop;
    playingLength_ = clip->length;
}

void AudioSource::PlayOneShot(const AudioClipRef& c) { PlayOneShot(c, 1.0f); }

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) return;
    const auto v = engine().audio().play(*c, effectiveVolume() * volumeScale, false);
    oneShots_.push_back({v, engine().time().time() + c->length, volumeScale});
}

void AudioSource::Stop() {
    if (playing_) engine().audio().stop(voice_);
    playing_ = false;
    // Drops finished one-shots first, so the device is told to stop only those still within their
    // length.
    prune();
    for (auto& s : oneShots_) engine().audio().stop(s.voice);
    oneShots_.clear();
}

void AudioSource::prune() const {
    const double now = engine().time().time();
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [now](const OneShot& s) { return now >= s.endsAt; }),
                    oneShots_.end());
}

bool AudioSource::isPlaying() const {
    const double now = engine().time().time();
    if (isPlayingMain()) return true;
    // Finished entries can linger until the next prune(), hence the time check.
    for (auto& s : oneShots_)
        if (now < s.endsAt) return true;
    return false;
}

float AudioSource::time() const {
    if (!isPlayingMain()) return 0.0f;
    const double t = engine().time().time() - startedAt_;
    // A looping 2 second clip started 5 seconds ago reads 1.
    if (playedLoop_ && playingLength_ > 0.0) return static_cast<float>(std::fmod(t, playingLength_));
    return static_cast<float>(t);
}

void AudioSource::start() {
    begun_ = true;
    if (playOnAwake && clip && !playing_) Play();
}

void AudioSource::onEnable() {
    // The first start plays through start(); later re-enables play again, like a fresh object.
    if (begun_ && playOnAwake && clip && !playing_) Play();
}

void AudioSource::update() {
    if (playing_ && !isPlayingMain()) {
        playing_ = false;  // the clip ran out on the engine clock
    }
    prune();
    const float v = effectiveVolume();
    // Comparing with the volume last sent spares the device a call on frames without a change.
    if (playing_ && v != appliedVolume_) {
        engine().audio().setVolume(voice_, v);
        appliedVolume_ = v;
    }
}

bool AudioSource::isPlayingMain() const {
    if (!playing_) return false;
    return playedLoop_ || engine().time().time() - startedAt_ < playingLength_;
}

void AudioSource::onDisable() { Stop(); }

void AudioSource::onDestroy() { Stop(); }

void AudioSource::describe(Fields<AudioSource>& f) {
    f.field("clip", &AudioSource::clip);
    f.field("volume", &AudioSource::volume);
    f.field("loop", &AudioSource::loop);
    f.field("playOnAwake", &AudioSource::playOnAwake);
    f.field("mute", &AudioSource::mute);
    f.method("Play", &AudioSource::Play);
    f.method("Stop", &AudioSource::Stop);
}

PLAYSET_COMPONENT(AudioSource)

}  // namespace playset
