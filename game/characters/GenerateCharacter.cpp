/*
 * Waits a second, draws one entry of AllChar and sets it, shrunk and undraggable, under
 * placeCharWhereNeeded.
 */
#include "game/characters/GenerateCharacter.h"

#include "engine/Engine.h"
#include "game/interaction/Interactable.h"

namespace playset {

void GenerateCharacter::start() { startRoutine(x()); }

Routine GenerateCharacter::x() {
    co_await wait(1.0f);
    // The draw is over eight whatever the list holds; an entry the list lacks places nobody.
    const int n = engine().random().Range(0, 8);
    // With five entries, a draw of 5, 6 or 7 ends here and the spot stays empty.
    if (static_cast<std::size_t>(n) >= AllChar.size() || !placeCharWhereNeeded) co_return;
    Node* c = AllChar[static_cast<std::size_t>(n)].get();
    if (!c) co_return;
    c->setParent(nullptr);
    c->setParent(placeCharWhereNeeded.get());
    // Scale and position are local to the new parent, so they follow the reparenting.
    c->setLocalScale(Vec3(0.2f));
    c->setLocalPosition(Vec3(0.0f));
    if (auto* it = c->getComponent<Interactable>()) {
        it->ChangeMySortingOrderAccordingToPlace(3, "Default");
        // ItemMover passes over such an object when it looks for something to pick up.
        it->isAllowToDrag = false;
    }
}

void GenerateCharacter::describe(Fields<GenerateCharacter>& f) {
    f.field("AllChar", &GenerateCharacter::AllChar);
    f.field("placeCharWhereNeeded", &GenerateCharacter::placeCharWhereNeeded);
}

PLAYSET_COMPONENT(GenerateCharacter)

}  // namespace playset
