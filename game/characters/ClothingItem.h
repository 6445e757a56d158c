#pragma once
#include "game/interaction/Interactable.h"

namespace playset {

class PlacingObjectData;

// What dresses, shoes and gloves share once they are not dropped on a character: their areas
// (found by the circle or by the ray), the drop to the nearest ground node, and the shrink-away
// reset of an area that sends its objects home.
class ClothingItem : public Interactable {
public:
    // Drops the item to the height of the nearest node tagged "Ground" in 0.5 s.
    void GoToGround();
    static void describe(Fields<ClothingItem>& f) { f.base<Interactable>(); }

protected:
    // The area steps for one collider found by the circle (`below` false) or the ray; true
    // when an area took the item.
    bool PlaceInAreaOf(Collider2D* c, bool below);
    // Shrinks away in 0.25 s, reappears at originalPosition at the root and grows back in 1 s.
    void ShrinkAndReturn();
};

}  // namespace playset
