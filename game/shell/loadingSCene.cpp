/*
 * Shows a banner while the bar widens, then latches isOk so that hiding the banner, counting the
 * screen and opening the scene happen once.
 */
#include "game/shell/loadingSCene.h"

#include "engine/Engine.h"
#include "engine/render/Renderer.h"
#include "game/shell/GameManager.h"
#include "game/shell/MobAdsNetwork.h"

namespace playset {

void loadingSCene::start() {
    if (Camera* cam = engine().mainCamera()) cam->aspect = 1.5f;
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->showBanner();
}

void loadingSCene::update() {
    if (isOk) return;
    // With no bar, or no sprite renderer on it, there is nothing to wait for and the scene opens
    // on the first update.
    SpriteRenderer* bar = FillingBar ? FillingBar->getComponent<SpriteRenderer>() : nullptr;
    if (bar && static_cast<double>(bar->size.x) < kFullWidth) {
        bar->size.x += 2.0f * engine().time().deltaTime();
        return;
    }
    isOk = true;
    if (MobAdsNetwork::instance) MobAdsNetwork::instance->HideBanner();
    ++aDnumber.value();
    // The count is raised first, so screen 1 shows none and screen 2 does.
    if (aDnumber.value() % 2 == 0 && MobAdsNetwork::instance) MobAdsNetwork::instance->ShowInterstitial();
    engine().loadScene(GameManager::Instance().sceneNumber);
}

void loadingSCene::describe(Fields<loadingSCene>& f) {
    f.field("isOk", &loadingSCene::isOk);
    f.field("FillingBar", &loadingSCene::FillingBar);
}

PLAYSET_COMPONENT(loadingSCene)

}  // namespace playset
