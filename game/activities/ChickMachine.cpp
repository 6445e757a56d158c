/*
 * Runs an egg-hatching machine from its buttons, and finishes a hatched egg. OffButton closes the
 * doors, shows the light and starts a coroutine that swaps each egg for a hatching copy; the
 * coroutine ends by calling OnButton, which opens the doors and hides the light. The temperature
 * buttons change the light's alpha and switch the neon lamps through a shared counter.
 */
#include "game/activities/ChickMachine.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "game/interaction/Interactable.h"
#include "game/props/FarmProducts.h"
#include "game/props/LockerObject.h"

namespace playset {

namespace {
void showNode(const Ref<Node>& n, bool on) {
    if (n) n->setActive(on);
}
}  // namespace

void ChickMachine::start() {
    if (auto* b = buttonOf(onButton)) b->onClick.subscribe(this, &ChickMachine::OnButton);
    if (auto* b = buttonOf(offButton)) b->onClick.subscribe(this, &ChickMachine::OffButton);
    if (increaseTempButton) increaseTempButton->onClick.subscribe(this, &ChickMachine::TempPlusButton);
    if (deincreaseTempButton) deincreaseTempButton->onClick.subscribe(this, &ChickMachine::TempMinusButton);
}

// Mirrors start() pair by pair, so the buttons keep no listener to a destroyed machine. A
// subscription added there needs its counterpart here.
void ChickMachine::onDestroy() {
    if (auto* b = buttonOf(onButton)) b->onClick.unsubscribe(this, &ChickMachine::OnButton);
    if (auto* b = buttonOf(offButton)) b->onClick.unsubscribe(this, &ChickMachine::OffButton);
    if (increaseTempButton) increaseTempButton->onClick.unsubscribe(this, &ChickMachine::TempPlusButton);
    if (deincreaseTempButton) deincreaseTempButton->onClick.unsubscribe(this, &ChickMachine::TempMinusButton);
}

void ChickMachine::OnButton() {
    showNode(onButton, false);
    showNode(offButton, true);
    showNode(LightObject, false);
    for (auto& door : arrayOfDoors)
        if (door) door->OpenTheLocker();
}

void ChickMachine::OffButton() {
    showNode(onButton, true);
    showNode(offButton, false);
    showNode(LightObject, true);
    for (auto& door : arrayOfDoors)
        if (door) door->CloseTheLocker();
    startRoutine(startHatching());
}

// Empty nests are skipped without a wait, so three eggs take 2 + 3 x 1 + 2 = 7 seconds before the
// doors open again.
Routine ChickMachine::startHatching() {
    co_await wait(2.0f);
    engine().log().info("Starting Hatching");
    for (std::size_t i = 0; i < arrayOfChickPoints.size(); ++i) {
        Node* nest = arrayOfChickPoints[i].get();
        Node* place = nest ? nest->child(0) : nullptr;
        if (!place || place->childCount() == 0) continue;
        engine().log().info("Counter");
        // Taken before the hatching copy joins the same parent, so this pointer stays on the old
        // egg whatever the child order becomes.
        Node* egg = place->child(0);
        if (eggTemplate) {
            Node* hatching = engine().instantiate(eggTemplate.get(), place);
            hatching->setLocalPosition(Vec3(0.0f));
            hatching->setActive(true);
            if (auto* places = getComponent<FarmProducts>()) places->TakeProduct(hatching);
        }
        // The egg is hidden and reset rather than destroyed, and this happens even when there is
        // no template to put in its place.
        egg->setActive(false);
        if (auto* item = egg->getComponent<Interactable>()) item->ResetMe();
        co_await wait(1.0f);
    }
    co_await wait(2.0f);
    OnButton();
}

// Only the alpha carries over from the old colour; red, green and blue are set back to white.
void ChickMachine::changeLight(float delta) {
    auto* light = LightObject ? LightObject->getComponent<SpriteRenderer>() : nullptr;
    if (light) light->color = Color(1.0f, 1.0f, 1.0f, light->color.a + delta);
}

// Clamps before use, while the callers step the counter afterwards, so it may rest one outside 0
// to 3 between presses. Four plus presses from 0 light lamps 0 to 3 and leave 4; the next minus
// clamps that to 3, puts out lamp 3 and leaves 2. The size check covers a list with fewer than
// four lamps.
void ChickMachine::setLamp(bool on) {
    counter = std::clamp(counter, 0, 3);
    const auto i = static_cast<std::size_t>(counter);
    if (i < NeonLight.size() && NeonLight[i]) NeonLight[i]->setActive(on);
}

void ChickMachine::TempPlusButton() {
    engine().log().info(std::to_string(counter));
    changeLight(0.05f);
    setLamp(true);
    ++counter;
}

void ChickMachine::TempMinusButton() {
    engine().log().info(std::to_string(counter));
    changeLight(-0.05f);
    setLamp(false);
    --counter;
}

void ChickMachine::describe(Fields<ChickMachine>& f) {
    f.field("arrayOfChickPoints", &ChickMachine::arrayOfChickPoints);
    f.field("eggTemplate", &ChickMachine::eggTemplate);
    f.field("LightObject", &ChickMachine::LightObject);
    f.field("onButton", &ChickMachine::onButton);
    f.field("offButton", &ChickMachine::offButton);
    f.field("arrayOfDoors", &ChickMachine::arrayOfDoors);
    f.field("dayCounterDisplay", &ChickMachine::dayCounterDisplay);
    f.field("increaseDayButton", &ChickMachine::increaseDayButton);
    f.field("deincreaseDayButton", &ChickMachine::deincreaseDayButton);
    f.field("TempCounterDisplay", &ChickMachine::TempCounterDisplay);
    f.field("increaseTempButton", &ChickMachine::increaseTempButton);
    f.field("deincreaseTempButton", &ChickMachine::deincreaseTempButton);
    f.field("hatchingSound", &ChickMachine::hatchingSound);
    f.field("NeonLight", &ChickMachine::NeonLight);
    f.field("counter", &ChickMachine::counter);
    f.method("OnButton", &ChickMachine::OnButton);
    f.method("OffButton", &ChickMachine::OffButton);
    f.method("TempPlusButton", &ChickMachine::TempPlusButton);
    f.method("TempMinusButton", &ChickMachine::TempMinusButton);
}

PLAYSET_COMPONENT(ChickMachine)

void EggHatchController::start() { myAnimator = getComponent<Animator>(); }

// The chick moves to this node's parent before the node is destroyed, so that it is no longer
// below the node and outlives the shell.
void EggHatchController::AfterEggHatch() {
    if (myAnimator) myAnimator->setEnabled(false);
    if (ChickObject) ChickObject->setParent(node()->parent());
    engine().destroy(node());
}

void EggHatchController::describe(Fields<EggHatchController>& f) {
    f.field("ChickObject", &EggHatchController::ChickObject);
    f.field("myAnimator", &EggHatchController::myAnimator);
    f.method("AfterEggHatch", &EggHatchController::AfterEggHatch);
}

PLAYSET_COMPONENT(EggHatchController)

}  // namespace playset
