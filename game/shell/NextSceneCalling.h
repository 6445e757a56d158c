#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The scene-selection and home buttons: a choice saves the scene being left (not the selection
// itself) and opens the loading screen 1.5 s later.
class NextSceneCalling : public Behaviour {
public:
    void SelectAscene(int temp);
    void CAllingnextScene2();
    void CAllingnextScene();
    // From the press that leaves a play scene (its state saved) until the scene is gone, the
    // scene takes no more touches: nothing the child did after the save could be kept.
    void HoldTouchesUntilLeaving();
    // Buttons that would open a scene the build does not have yet are shown dimmed and do nothing.
    void start() override;
    static void describe(Fields<NextSceneCalling>& f);
};

// A scene with buttons that open scenes directly, without saving or the loading screen.
class Screenscize : public Behaviour {
public:
    void SelectAscene(int temp);
    void homeCalling();
    void start() override;
    static void describe(Fields<Screenscize>& f);
};

}  // namespace playset
