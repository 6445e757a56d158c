#pragma once
#include <vector>

#include "engine/content/Fields.h"
#include "game/interaction/Interactable.h"

namespace playset {

class PlacingObjectData;

// A dressable child of the scene. Pulled out of the character bar and carried like any object,
// it settles by its own rules: places in a small circle at its feet, then straight below, the
// ground, and when nothing takes it, back into the bar or back where the drag began. It keeps
// its outfits (dress, shoes, gloves by number) and two hands that can hold things.
class CharacterManager : public Interactable {
public:
    bool isInCharacterBar = true;
    std::vector<Ref<Node>> arrayOfDress;
    std::vector<Ref<Node>> arrayOfShoes1;
    std::vector<Ref<Node>> arrayOfShoes2;
    std::vector<Ref<Node>> arrayOfGlove1;
    std::vector<Ref<Node>> arrayOfGlove2;
    int currentDressNumber = 0;
    int currentShoeNumber = 0;
    int currentGloveNumber = 0;
    bool AutoGetParts = false;
    // Slot 0 the left hand, slot 1 the right. A hand's first child is its grip point; what the
    // hand holds is the grip point's first child.
    std::vector<Ref<Node>> arrayOfHands{Ref<Node>(), Ref<Node>()};
    std::vector<Ref<PlacingObjectData>> arrayOfBodyParts;

    void InteractedWith() override;
    void GetActiveDressNumber();
    void ChangeMyDressTo(int index);
    void ChangeMyShoesTo(int index);
    void ChangeMyGlovesTo(int index);
    // Called by the character's animation events.
    void ChangeLeftHandSorting(int orderNumber);
    void ChangeRightHandSorting(int orderNumber);
    void ResetMyAnimatorEventValues();

    // Dress, shoes and gloves by number.
    SavedLook savedLook() const override;
    std::string savedLookMisfit(const SavedLook& look) const override;
    void showSavedLook(const SavedLook& look) override;

    void awake() override;
    void start() override;
    static void describe(Fields<CharacterManager>& f);

private:
    friend struct CharacterProbe;
    void ResetMyCharacter();
    // The character's own versions: they hide the base ones of the same name.
    void DetectNearestGround(bool onGround);
    void ChangeMySortingOrderAccordingToWorld();
    // Steps 3 and 5 of the placement for one collider: true when it took the character.
    bool TryAreaOf(Collider2D* c, bool below);
    void ChangeArmSorting(const char* armName, int orderNumber);

    bool stopRecursion = false;
    bool stopAnimationEvent = false;
};

}  // namespace playset
