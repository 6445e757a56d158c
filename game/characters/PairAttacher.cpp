/*
 * Settles a dropped pair of shoes or gloves and keeps its two child pictures matched to one
 * number. InteractedWith tries the colliders around the pair, then those straight below, and sends
 * it home when none takes it. The flow is the same for both kinds; the subclasses supply the
 * picture lists, the character's number to exchange and the call that dresses the character.
 * currentIndexHolding must be set before showHeldPair, which reads it.
 */
#include "game/characters/PairAttacher.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/characters/CharacterManager.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

void PairAttacher::start() {
    Interactable::start();
    if (Node* a = node()->child(0)) mySpriteRenderer1 = a->getComponent<SpriteRenderer>();
    if (Node* b = node()->child(1)) mySpriteRenderer2 = b->getComponent<SpriteRenderer>();
}

// The halves are updated separately: with four first pictures and three second ones, number 3
// changes only the first child and the second keeps its picture.
void PairAttacher::showHeldPair() {
    // A pair hidden since the scene opened has not started yet.
    if (!mySpriteRenderer1)
        if (Node* a = node()->child(0)) mySpriteRenderer1 = a->getComponent<SpriteRenderer>();
    if (!mySpriteRenderer2)
        if (Node* b = node()->child(1)) mySpriteRenderer2 = b->getComponent<SpriteRenderer>();
    const auto i = static_cast<std::size_t>(currentIndexHolding);
    if (currentIndexHolding < 0) return;
    if (mySpriteRenderer1 && i < pictures1().size()) mySpriteRenderer1->sprite = pictures1()[i];
    if (mySpriteRenderer2 && i < pictures2().size()) mySpriteRenderer2->sprite = pictures2()[i];
}

namespace {
// The longer list counts, so a number that only one half has a picture for is still within the
// range.
std::size_t variantsOf(const std::vector<SpriteRef>& a, const std::vector<SpriteRef>& b) { return std::max(a.size(), b.size()); }
}  // namespace

SavedLook PairAttacher::savedLook() const {
    return {KeptLookNumber(currentIndexHolding, variantsOf(pictures1(), pictures2())), -1, -1};
}

std::string PairAttacher::savedLookMisfit(const SavedLook& look) const {
    if (look[1] != -1 || look[2] != -1) return "a pair keeps one number, not more";
    return LookNumberMisfit("pair", look[0], variantsOf(pictures1(), pictures2()));
}

void PairAttacher::showSavedLook(const SavedLook& look) {
    // Only a pair that was swapped shows another picture than the scene gave it.
    if (look[0] == -1 || look[0] == currentIndexHolding) return;
    currentIndexHolding = look[0];
    showHeldPair();
}

void PairAttacher::InteractedWith() {
    const Vec3 pos = node()->position();
    const Vec2 p(pos.x, pos.y);
    // The first child alone sets the reach: 0.8 wide gives a radius of 0.2. Without its renderer
    // boundsArea is used.
    const float width = mySpriteRenderer1 ? mySpriteRenderer1->bounds().size.x : boundsArea;
    Physics& physics = engine().physics();

    for (Collider2D* c : physics.overlapCircleAll(p, 0.25f * width)) {
        Node* other = c->node();
        if (!targetObjectTag.empty() && other->tag == targetObjectTag) {
            auto* character = other->getComponent<CharacterManager>();
            if (!character) continue;
            // Unlike a dress, a pair dresses a character in the bar too.
            int& worn = wornNumber(*character);
            // worn refers to the character's own number, so the old value is copied before it is
            // overwritten. A character wearing 1 and given 4 ends with 4, and this pair holds 1,
            // which showHeldPair then draws.
            const int former = worn;
            worn = currentIndexHolding;
            currentIndexHolding = former;
            wear(*character, worn);
            showHeldPair();
            GoToGround();
            return;
        }
        if (other->getComponent<PlacingObjectData>()) {
            if (PlaceInAreaOf(c, false)) return;
            // An area that refuses the pair is passed over, even one tagged as ground, and the
            // next collider gets its turn.
            continue;
        }
        if (other->tag == "Ground" && OnBackground(pos)) {
            ChangeMySortingOrderAccordingToWorld();
            return;
        }
    }

    for (const RaycastHit2D& hit : physics.raycastAll(p, Vec2(0.0f, -1.0f))) {
        Collider2D* c = hit.collider;
        if (!c) continue;
        // A refusal here falls through to the ground test, so an area tagged as ground can still
        // let the pair drop.
        if (c->node()->getComponent<PlacingObjectData>() && PlaceInAreaOf(c, true)) return;
        if (c->node()->tag == "Ground") {
            GoToGround();
            return;
        }
    }
    // Nothing took it (let go over the open bar, below the floor): it goes back to where it
    // came from rather than staying out of reach, still drawn as carried.
    ResetMe();
}

// Returning a reference lets InteractedWith read the old number and store the new one without
// knowing which outfit it is.
int& ShoeAttacher::wornNumber(CharacterManager& c) { return c.currentShoeNumber; }
void ShoeAttacher::wear(CharacterManager& c, int index) { c.ChangeMyShoesTo(index); }
int& GloveAttacher::wornNumber(CharacterManager& c) { return c.currentGloveNumber; }
void GloveAttacher::wear(CharacterManager& c, int index) { c.ChangeMyGlovesTo(index); }

void ShoeAttacher::describe(Fields<ShoeAttacher>& f) {
    f.base<Interactable>();
    f.field("arrayOfShoeTexture1", &ShoeAttacher::arrayOfShoeTexture1);
    f.field("arrayOfShoeTexture2", &ShoeAttacher::arrayOfShoeTexture2);
    f.field("currentIndexHolding", &ShoeAttacher::currentIndexHolding);
    f.field("targetObjectTag", &ShoeAttacher::targetObjectTag);
    f.field("arrayOfunFoldedTextures", &ShoeAttacher::arrayOfunFoldedTextures);
    // The member is named through ShoeAttacher because C++ does not let a derived class form a
    // pointer to a protected member through the base's name.
    f.field("mySpriteRenderer1", &ShoeAttacher::mySpriteRenderer1);
    f.field("mySpriteRenderer2", &ShoeAttacher::mySpriteRenderer2);
    f.method("GoToGround", &ShoeAttacher::GoToGround);
}

void GloveAttacher::describe(Fields<GloveAttacher>& f) {
    f.base<Interactable>();
    f.field("arrayOfGloveTexture1", &GloveAttacher::arrayOfGloveTexture1);
    f.field("arrayOfGloveTexture2", &GloveAttacher::arrayOfGloveTexture2);
    f.field("currentIndexHolding", &GloveAttacher::currentIndexHolding);
    f.field("targetObjectTag", &GloveAttacher::targetObjectTag);
    f.field("arrayOfunFoldedTextures", &GloveAttacher::arrayOfunFoldedTextures);
    f.field("mySpriteRenderer1", &GloveAttacher::mySpriteRenderer1);
    f.field("mySpriteRenderer2", &GloveAttacher::mySpriteRenderer2);
    // Registered here because ClothingItem's describe adds only the Interactable base.
    f.method("GoToGround", &GloveAttacher::GoToGround);
}

PLAYSET_COMPONENT(ShoeAttacher)
PLAYSET_COMPONENT(GloveAttacher)

}  // namespace playset
