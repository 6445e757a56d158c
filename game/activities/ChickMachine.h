#pragma once
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIElements.h"

namespace playset {

class LockerObject;
class Animator;

// The chick hatchery: a cabinet whose doors close over the nests, a warming light, four neon
// lamps and four on-screen buttons. Closing it hatches every egg lying in a nest, one a second.
class ChickMachine : public Behaviour {
public:
    std::vector<Ref<Node>> arrayOfChickPoints;
    Ref<Node> eggTemplate;
    Ref<Node> LightObject;
    Ref<Node> onButton;
    Ref<Node> offButton;
    std::vector<Ref<LockerObject>> arrayOfDoors;
    Ref<Text> dayCounterDisplay;
    Ref<Button> increaseDayButton;
    Ref<Button> deincreaseDayButton;
    Ref<Text> TempCounterDisplay;
    Ref<Button> increaseTempButton;
    Ref<Button> deincreaseTempButton;
    AudioClipRef hatchingSound;
    std::vector<Ref<Node>> NeonLight;
    int counter = 4;

    void OnButton();
    void OffButton();
    void TempPlusButton();
    void TempMinusButton();
    Routine startHatching();

    void start() override;
    void onDestroy() override;
    static void describe(Fields<ChickMachine>& f);

private:
    void changeLight(float delta);
    void setLamp(bool on);
    Button* buttonOf(const Ref<Node>& n) const { return n ? n->getComponent<Button>() : nullptr; }
};

// The hatching egg: when its animation ends the chick stays where the animation left it.
class EggHatchController : public Behaviour {
public:
    Ref<Node> ChickObject;
    Ref<Animator> myAnimator;

    void AfterEggHatch();

    void start() override;
    static void describe(Fields<EggHatchController>& f);
};

}  // namespace playset
