#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"

namespace playset {

// The scene's holder of two shared clips; sound1 is the fire extinguisher's loop.
class Soundss : public Behaviour {
public:
    static inline PerScene<Ref<Soundss>> instance;
    AudioClipRef sound1;
    AudioClipRef sound2;

    void start() override;
    void onDestroy() override;
    static void describe(Fields<Soundss>& f);
};

}  // namespace playset
