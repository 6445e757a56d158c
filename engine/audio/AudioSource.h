#pragma once
#include "engine/audio/AudioDevice.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Plays clips through the engine's audio device. "Is playing" follows the clip's length on the
// engine clock, so it reads the same headless as with sound.
class AudioSource : public Behaviour {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;  // "play on start"

    void Play();                             // (re)starts `clip` from its beginning
    void PlayOneShot(const AudioClipRef& c); // overlapping, does not touch `clip` or isPlaying
    void PlayOneShot(const AudioClipRef& c, float volumeScale);
    void Stop();
    bool isPlaying() const;

    void start() override;
    void update() override;
    void onDisable() override;
    static void describe(Fields<AudioSource>& f);

private:
    AudioDevice::Voice voice_ = 0;
    double startedAt_ = 0.0;
    bool playing_ = false;
};

}  // namespace playset
