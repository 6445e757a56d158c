#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The play scene's sound service: one effect voice that never stacks, one loop voice shared by
// everything that loops.
class SoundManager : public Behaviour {
public:
    static inline PerScene<Ref<SoundManager>> instance;

    // Both are made on the manager's node when the scene leaves them unset.
    Ref<AudioSource> effectSource;
    Ref<AudioSource> loopSource;

    // Plays once unless an effect is still sounding; a request over a busy effect is dropped.
    void PlayEffect(const AudioClipRef& clip);
    // Replaces whatever loop is playing.
    void PlayLoop(const AudioClipRef& clip);
    void StopLoop();

    void awake() override;
    void onDestroy() override;
    static void describe(Fields<SoundManager>& f);
};

}  // namespace playset
