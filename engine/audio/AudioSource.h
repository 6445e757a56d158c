#pragma once
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Plays clips through the engine's audio device. "Is playing" follows the clip's length on the
// engine clock, so it reads the same headless as with sound.
//
// isPlaying() is true while the main clip (Play) or any one-shot (PlayOneShot) is still sounding:
// a source that is busy with a one-shot counts as playing, as game code that drops sounds on a
// busy source expects. Stop() silences both. A looping main clip plays until stopped.
class AudioSource : public Behaviour {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;  // "play on start": plays `clip` before the first frame and on re-enable
    bool mute = false;

    void Play();                             // (re)starts `clip` from its beginning
    void PlayOneShot(const AudioClipRef& c); // overlapping; `clip` is left as it is
    void PlayOneShot(const AudioClipRef& c, float volumeScale);
    void Stop();
    bool isPlaying() const;
    // Seconds into the main clip (0 when it is not playing).
    float time() const;

    void start() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(Fields<AudioSource>& f);

private:
    struct OneShot {
        AudioDevice::Voice voice;
        double endsAt;
        float volumeScale;
    };
    float effectiveVolume() const { return mute ? 0.0f : volume; }
    void prune() const;
    bool isPlayingMain() const;
    AudioDevice::Voice voice_ = 0;
    double startedAt_ = 0.0;
    bool playing_ = false;
    bool playedLoop_ = false;
    bool begun_ = false;
    double playingLength_ = 0.0;  // of the clip that Play started
    float appliedVolume_ = -1.0f;
    mutable std::vector<OneShot> oneShots_;
};

}  // namespace playset
