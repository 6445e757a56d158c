#include "game/shell/BgSoundController.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"

namespace playset {

void BgSoundController::awake() {
    if (Instance() && Instance() != this) {
        // Switch the copy's music off before it can start, then remove the node.
        for (auto* source : node()->getComponents<AudioSource>()) source->setEnabled(false);
        engine().destroy(node());
        engine().log().info("BgSoundController: music already playing, the scene's copy is removed");
        return;
    }
    instance = this;
    engine().dontDestroyOnLoad(node());
    engine().log().info("BgSoundController: the music player starts on " + node()->name);
}

void BgSoundController::onDestroy() {
    if (instance == this) instance.reset();
}

PLAYSET_COMPONENT(BgSoundController)

}  // namespace playset
