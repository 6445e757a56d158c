#include "game/shell/SoundLopDelay.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"

namespace playset {

// Deactivating the node stops the sequence; starting it on every enable keeps the sound going
// whenever the node is shown again.
void SoundLopDelay::onEnable() { startRoutine(Repeat()); }

Routine SoundLopDelay::Repeat() {
    for (;;) {
        co_await wait(kPeriod);
        if (auto* source = getComponent<AudioSource>()) source->Play();
    }
}

PLAYSET_COMPONENT(SoundLopDelay)

}  // namespace playset
