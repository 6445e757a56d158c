#include "game/shell/NextSceneCalling.h"

#include "engine/Engine.h"
#include "engine/ui/UIElements.h"
#include "game/persistence/StateSaverAndLoader.h"
#include "game/shell/GameManager.h"

namespace playset {

void NextSceneCalling::SelectAscene(int temp) {
    if (engine().activeSceneName() != "1.SelectionScene" && StateSaverAndLoader::instance)
        StateSaverAndLoader::instance->SaveTheState();
    GameManager::Instance().sceneNumber = temp;
    invoke(&NextSceneCalling::CAllingnextScene2, 1.5f);
}

void NextSceneCalling::start() {
    const auto& scenes = engine().project().scenes;
    for (Button* b : engine().findObjectsOfType<Button>(true)) {
        for (const MethodCall& c : b->clickCalls) {
            if (c.method != "NextSceneCalling.SelectAscene") continue;
            const int* index = std::get_if<int>(&c.arg);
            if (!index) continue;
            const bool built = *index >= 0 && *index < static_cast<int>(scenes.size()) &&
                               !scenes[static_cast<std::size_t>(*index)].empty();
            if (!built) b->interactable = false;
        }
    }
}

void NextSceneCalling::CAllingnextScene2() { engine().loadScene(7); }

void NextSceneCalling::CAllingnextScene() { engine().loadScene(0); }

void NextSceneCalling::describe(Fields<NextSceneCalling>& f) {
    f.method("SelectAscene", &NextSceneCalling::SelectAscene);
    f.method("CAllingnextScene2", &NextSceneCalling::CAllingnextScene2);
    f.method("CAllingnextScene", &NextSceneCalling::CAllingnextScene);
}

PLAYSET_COMPONENT(NextSceneCalling)

void Screenscize::start() {
    if (Camera* cam = engine().mainCamera()) cam->aspect = 1.5f;
}

void Screenscize::SelectAscene(int temp) {
    engine().log().info(std::to_string(temp));
    engine().loadScene(temp);
}

void Screenscize::homeCalling() { engine().loadScene(0); }

void Screenscize::describe(Fields<Screenscize>& f) {
    f.method("SelectAscene", &Screenscize::SelectAscene);
    f.method("homeCalling", &Screenscize::homeCalling);
}

PLAYSET_COMPONENT(Screenscize)

}  // namespace playset
