/*
 * Decides where a dress goes once it is let go, and keeps its number, picture and box collider in
 * step. InteractedWith walks the colliders in a circle around the pivot, then those on a ray
 * straight down; the first that settles the matter ends the search, and with none the dress goes
 * home. currentIndexHolding ties it together: it picks the entry in both picture lists, is swapped
 * with the character's dress number and is what gets saved. It must be set before show, which
 * reads it.
 */
#include "game/characters/ClothAttacherObjects.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/characters/CharacterManager.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

void ClothAttacherObjects::start() {
    Interactable::start();
    mySpriteRenderer = node()->getComponent<SpriteRenderer>();
}

SpriteRenderer* ClothAttacherObjects::picture() const {
    // An item hidden since the scene opened (in a closed chest) has not started yet.
    return mySpriteRenderer ? mySpriteRenderer.get() : node()->getComponent<SpriteRenderer>();
}

// Puts up the picture numbered currentIndexHolding. Without a renderer, or with a number outside
// the list, it returns before changing anything, so the old picture keeps the box that fits it.
void ClothAttacherObjects::show(const std::vector<SpriteRef>& pictures) {
    if (!mySpriteRenderer) mySpriteRenderer = picture();
    if (!mySpriteRenderer || currentIndexHolding < 0 ||
        static_cast<std::size_t>(currentIndexHolding) >= pictures.size())
        return;
    mySpriteRenderer->sprite = pictures[static_cast<std::size_t>(currentIndexHolding)];
    // A new box takes the size of the picture now shown; the old one goes at the end of the frame.
    for (auto* box : node()->getComponents<BoxCollider2D>()) engine().destroy(box);
    node()->addComponent<BoxCollider2D>();
}

bool ClothAttacherObjects::shows(const std::vector<SpriteRef>& pictures) const {
    const SpriteRenderer* r = picture();
    return r && currentIndexHolding >= 0 && static_cast<std::size_t>(currentIndexHolding) < pictures.size() &&
           r->sprite == pictures[static_cast<std::size_t>(currentIndexHolding)];
}

std::size_t ClothAttacherObjects::variants() const {
    return std::max(arrayOfFoldedTextures.size(), arrayOfunFoldedTextures.size());
}

SavedLook ClothAttacherObjects::savedLook() const {
    const int dress = KeptLookNumber(currentIndexHolding, variants());
    if (dress == -1) return kNoLook;
    // Unfolded is tested first, so a picture that both lists hold under this number is saved as
    // unfolded.
    return {dress, shows(arrayOfunFoldedTextures) ? 1 : shows(arrayOfFoldedTextures) ? 0 : -1, -1};
}

// Returns why a look cannot be shown, or an empty string when it fits. The lists may differ in
// length, so the number is also held against the one it names: with five folded and three unfolded
// pictures, {4, 0, -1} fits but {4, 1, -1} has no unfolded picture.
std::string ClothAttacherObjects::savedLookMisfit(const SavedLook& look) const {
    if (look[2] != -1) return "a dress keeps two numbers, not three";
    if (std::string why = LookNumberMisfit("dress", look[0], variants()); !why.empty()) return why;
    if (look[1] == -1) return {};
    if (look[1] != 0 && look[1] != 1) return "picture " + std::to_string(look[1]) + " is neither folded (0) nor unfolded (1)";
    const auto& pictures = look[1] == 1 ? arrayOfunFoldedTextures : arrayOfFoldedTextures;
    if (look[0] < 0 || static_cast<std::size_t>(look[0]) >= pictures.size())
        return "dress " + std::to_string(look[0]) + " has no " + (look[1] == 1 ? "unfolded" : "folded") + " picture";
    return {};
}

void ClothAttacherObjects::showSavedLook(const SavedLook& look) {
    if (look[0] == -1) return;
    currentIndexHolding = look[0];
    const auto* pictures = look[1] == 1 ? &arrayOfunFoldedTextures : look[1] == 0 ? &arrayOfFoldedTextures : nullptr;
    // The box is only replaced when the picture changes.
    if (pictures && !shows(*pictures)) show(*pictures);
}

void ClothAttacherObjects::open() {
    engine().log().info("Invoke1");
    show(arrayOfunFoldedTextures);
}

// Undoes the drag, in which ItemMover detached the dress and moved its pictures to the drag layer.
// The parent comes first because the scale and position are relative to it.
void ClothAttacherObjects::ResetMe() {
    node()->setParent(initParent.get());
    node()->setLocalScale(originalScale);
    node()->setLocalPosition(originalPosition);
    node()->setRotation(originalRotation);
    ChangeMySortingOrderAccordingToPlace(initSortingOrder, "Default");
}

void ClothAttacherObjects::InteractedWith() {
    const Vec3 pos = node()->position();
    const Vec2 p(pos.x, pos.y);
    const float width = mySpriteRenderer ? mySpriteRenderer->bounds().size.x : boundsArea;
    Physics& physics = engine().physics();

    // The radius is a quarter of the picture's width: a dress 2 units wide reaches 0.5 around its
    // pivot.
    for (Collider2D* c : physics.overlapCircleAll(p, 0.25f * width)) {
        Node* other = c->node();
        if (!targetObjectTag.empty() && other->tag == targetObjectTag) {
            auto* character = other->getComponent<CharacterManager>();
            if (!character) continue;  // a tagged collider that is no character dresses nobody
            Node* leftHand = character->arrayOfHands.empty() ? nullptr : character->arrayOfHands[0].get();
            if (leftHand && leftHand->activeSelf()) {
                const int worn = character->currentDressNumber;
                // The numbers trade places: dress 5 dropped on a character wearing 2 leaves the
                // character with 5 and this item with 2. The swap precedes show, which then picks
                // folded picture 2.
                character->currentDressNumber = currentIndexHolding;
                currentIndexHolding = worn;
                character->ChangeMyDressTo(character->currentDressNumber);
                show(arrayOfFoldedTextures);
                GoToGround();
            } else {
                ResetMe();
            }
            return;
        }
        if (other->getComponent<PlacingObjectData>()) {
            if (PlaceInAreaOf(c, false)) return;
            continue;
        }
        // Only on the background: under the open bar a dress would be lost when it closes.
        if (other->tag == "Ground" && OnBackground(pos)) {
            ChangeMySortingOrderAccordingToWorld();
            return;
        }
    }

    for (const RaycastHit2D& hit : physics.raycastAll(p, Vec2(0.0f, -1.0f))) {
        Collider2D* c = hit.collider;
        if (!c) continue;
        if (c->node()->getComponent<PlacingObjectData>() && PlaceInAreaOf(c, true)) return;
        // Unlike in the circle, an area that refused the dress can still count as ground here.
        // GoToGround picks the nearest ground node itself, which need not be the one hit.
        if (c->node()->tag == "Ground") {
            GoToGround();
            return;
        }
    }
    ResetMe();
}

void ClothAttacherObjects::describe(Fields<ClothAttacherObjects>& f) {
    f.base<Interactable>();
    f.field("arrayOfFoldedTextures", &ClothAttacherObjects::arrayOfFoldedTextures);
    f.field("currentIndexHolding", &ClothAttacherObjects::currentIndexHolding);
    f.field("targetObjectTag", &ClothAttacherObjects::targetObjectTag);
    f.field("arrayOfunFoldedTextures", &ClothAttacherObjects::arrayOfunFoldedTextures);
    f.field("mySpriteRenderer", &ClothAttacherObjects::mySpriteRenderer);
    f.method("open", &ClothAttacherObjects::open);
    f.method("GoToGround", &ClothAttacherObjects::GoToGround);
}

PLAYSET_COMPONENT(ClothAttacherObjects)

}  // namespace playset
