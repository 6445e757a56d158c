#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"

namespace playset {

// The background music player that lives through every scene change. The music is the looping
// audio source on the same node. A scene opened later finds the player alive and its own music
// node removes itself at once, so the music is neither doubled nor restarted.
class BgSoundController : public Behaviour {
public:
    // One per engine: it lives as long as the game, across every scene.
    static inline PerEngine<Ref<BgSoundController>> instance;
    static BgSoundController* Instance() { return instance.get(); }

    void awake() override;
    void onDestroy() override;
    static void describe(Fields<BgSoundController>&) {}
};

}  // namespace playset
