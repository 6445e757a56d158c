/*
 * Holds two one-time tap props. Pulling a vegetable frees it from its patch, fades the dirt and
 * removes the patch by a delayed call; the picture swap changes its sprite and then removes only
 * its own component.
 */
#include "game/props/VegetableController.h"

#include "engine/Engine.h"
#include "game/interaction/Interactable.h"

namespace playset {

void VegetableController::hideDirt() {
    for (auto& dirt : arrayOfDirt)
        if (dirt) tweens().color(dirt.get(), Color(1.0f, 1.0f, 1.0f, 0.0f), 1.0f);
}

void VegetableController::PickUpVegetable() {
    hideDirt();
    if (Node* vegetable = VegetableObject.get()) {
        // Moved out to the patch's parent, since DestroyMe removes the patch node together with
        // whatever is still under it.
        vegetable->setParent(node()->parent());
        vegetable->setLocalScale(Vec3(1.0f));
        if (auto* item = vegetable->getComponent<Interactable>()) item->isAllowToDrag = true;
    }
    // The fade in hideDirt takes 1.0 second, so the patch outlives it by 0.1.
    invoke(&VegetableController::DestroyMe, 1.1f);
}

void VegetableController::DestroyMe() { engine().destroy(node()); }

void VegetableController::describe(Fields<VegetableController>& f) {
    f.field("arrayOfDirt", &VegetableController::arrayOfDirt);
    f.field("VegetableObject", &VegetableController::VegetableObject);
    f.method("PickUpVegetable", &VegetableController::PickUpVegetable);
    f.method("hideDirt", &VegetableController::hideDirt);
}

PLAYSET_COMPONENT(VegetableController)

void Veggies::onPointerDown() {
    if (chek) return;
    // Set before the removal, so another press arriving before the component is gone does nothing.
    chek = true;
    if (auto* picture = getComponent<SpriteRenderer>()) picture->sprite = veg;
    engine().destroy(this);
}

void Veggies::describe(Fields<Veggies>& f) {
    f.field("veg", &Veggies::veg);
    f.field("chek", &Veggies::chek);
}

PLAYSET_COMPONENT(Veggies)

}  // namespace playset
