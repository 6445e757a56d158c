/*
 * Moves the player between scenes, either through the loading screen or directly. A choice made in
 * a play scene first saves the state, then blocks further touches, then records the target in
 * GameManager and schedules the loading screen. At start, buttons whose target is not in the build
 * are switched off. The second component opens scenes at once, with none of these steps.
 */
#include "game/shell/NextSceneCalling.h"

#include <limits>

#include "engine/Engine.h"
#include "engine/ui/UIElements.h"
#include "game/persistence/StateSaverAndLoader.h"
#include "game/shell/GameManager.h"

namespace playset {

namespace {
constexpr const char* kLeavingGuard = "LeavingGuard";
}  // namespace

void NextSceneCalling::SelectAscene(int temp) {
    // The selection scene has no play state to keep, so it gets neither the save nor the touch
    // guard.
    if (engine().activeSceneName() != "1.SelectionScene") {
        if (StateSaverAndLoader::instance) StateSaverAndLoader::instance->SaveTheState();
        HoldTouchesUntilLeaving();
    }
    // The target must travel in GameManager, because this component does not outlive its scene and
    // the delayed call takes no argument.
    GameManager::Instance().sceneNumber = temp;
    invoke(&NextSceneCalling::CAllingnextScene2, 1.5f);
}

void NextSceneCalling::HoldTouchesUntilLeaving() {
    // The guard is found by its node name, so a second call does not stack another one.
    if (engine().find(kLeavingGuard)) return;
    // A canvas in front of every other, covered by an invisible picture that takes the pointer:
    // the touch dispatcher, the camera pan and presses on props all give way to the UI, and no
    // button lies above it. It goes with the scene.
    Node* guard = engine().createNode(kLeavingGuard);
    guard->addComponent<Canvas>()->sortingOrder = std::numeric_limits<int>::max();
    Node* cover = engine().createNode("Cover", guard);
    auto* rect = cover->addComponent<RectTransform>();
    // Anchors at 0 and 1 with no extra size stretch the cover over its whole parent, whatever the
    // screen size.
    rect->anchorMin = Vec2(0.0f);
    rect->anchorMax = Vec2(1.0f);
    rect->sizeDelta = Vec2(0.0f);
    auto* picture = cover->addComponent<Image>();
    // Alpha 0 keeps the picture unseen, while raycastTarget below still makes it catch the
    // pointer.
    picture->color = Color(1.0f, 1.0f, 1.0f, 0.0f);
    picture->raycastTarget = true;
}

void NextSceneCalling::start() {
    const auto& scenes = engine().project().scenes;
    for (Button* b : engine().findObjectsOfType<Button>(true)) {
        for (const MethodCall& c : b->clickCalls) {
            // The match is on the registered text name, so it must follow any change to the class
            // name or to the string in describe.
            if (c.method != "NextSceneCalling.SelectAscene") continue;
            const int* index = std::get_if<int>(&c.arg);
            // A call whose argument is not an int has no scene index to check, and its button is
            // left as it is.
            if (!index) continue;
            // An index counts as built when it is inside the list and its entry is not empty. With
            // 8 entries, 8 fails, and so does 5 if that entry is blank. Buttons are only ever
            // disabled here, so one already disabled stays so.
            const bool built = *index >= 0 && *index < static_cast<int>(scenes.size()) &&
                               !scenes[static_cast<std::size_t>(*index)].empty();
            if (!built) b->interactable = false;
        }
    }
}

// Opens the loading screen, not the chosen scene; SelectAscene must have set sceneNumber before
// this runs.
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

// Here the argument is the scene to load itself; GameManager is not touched.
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
