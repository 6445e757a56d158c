/*
 * Decides where a character ends up when it is put down, and handles its outfit and the drawing
 * order of its arms. InteractedWith tries the places at the character, then those below it,
 * through TryAreaOf, falls back on the ground, and finally hands over to ResetMyCharacter, which
 * returns it to the bar or to its previous position. Each of these outcomes also has to set a
 * sorting order, or the character would stay on the layer used for dragging. The state shared with
 * CharacterBarController is the scale, the hands, the character's own PlacingObjectData and
 * isInCharacterBar.
 */
#include "game/characters/CharacterManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "game/characters/CharacterBarController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

namespace {

// Accepts null because ray hits are passed in without a check of their collider.
bool characterTouchesGround(const Collider2D* c) { return c && c->node()->tag == "Ground"; }

// ChangeMySortingOrderAccordingToWorld searches this layer alone, so a character on another one
// would be missed when neighbours are sorted. If the project has no such layer, the node keeps its
// own.
void putOnInteractableLayer(Node* n) {
    const int layer = n->engine().project().layerIndex("InteractableObject");
    if (layer >= 0) n->layer = layer;
}

}  // namespace

// A character keeps its authored originalScale and originalPosition: the bar writes the scale.
void CharacterManager::awake() { putOnInteractableLayer(node()); }

void CharacterManager::start() {
    Interactable::start();
    // Each hand is the first child of the arm node with that exact name, left in slot 0 and right
    // in slot 1. An arm without children is passed over and leaves the authored entry in place.
    if (AutoGetParts) {
        node()->walk([this](Node* n) {
            if (n->childCount() == 0) return;
            if (n->name == "LeftArm_3") arrayOfHands[0] = n->child(0);
            else if (n->name == "RightArm_3") arrayOfHands[1] = n->child(0);
        }, false);
    }
    // Rebuilt from the node tree, so anything authored in this list is dropped.
    arrayOfBodyParts.clear();
    for (auto* area : node()->getComponentsInChildren<PlacingObjectData>(false)) arrayOfBodyParts.emplace_back(area);
    GetActiveDressNumber();
}

// ---------------------------------------------------------------------------------------------
// Outfits

void CharacterManager::GetActiveDressNumber() {
    // Reads the number back from the scene: if several outfits are active the last one counts, and
    // if none is, the number stays as it was.
    for (std::size_t i = 0; i < arrayOfDress.size(); ++i)
        if (Node* d = arrayOfDress[i].get(); d && d->activeSelf()) currentDressNumber = static_cast<int>(i);
}

namespace {
// Leaves exactly entry `index` of each list on; an index that names no variant changes nothing.
void showOnlyVariant(std::vector<Ref<Node>>& a, std::vector<Ref<Node>>* b, int index) {
    // Both lists are checked before anything is switched off. With 3 left and 2 right shoes, index
    // 2 is refused and the current pair stays on.
    if (index < 0 || static_cast<std::size_t>(index) >= a.size()) return;
    if (b && static_cast<std::size_t>(index) >= b->size()) return;
    // Everything goes off before the chosen entry goes on, so a node listed under several indexes
    // still ends up visible.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Node* n = a[i].get()) n->setActive(false);
        if (b && i < b->size())
            if (Node* n = (*b)[i].get()) n->setActive(false);
    }
    if (Node* n = a[static_cast<std::size_t>(index)].get()) n->setActive(true);
    if (b)
        if (Node* n = (*b)[static_cast<std::size_t>(index)].get()) n->setActive(true);
}
}  // namespace

// These three only switch nodes. The matching current number is the caller's task, as
// showSavedLook does it, and savedLook reads those numbers, not the nodes.
void CharacterManager::ChangeMyDressTo(int index) { showOnlyVariant(arrayOfDress, nullptr, index); }
void CharacterManager::ChangeMyShoesTo(int index) { showOnlyVariant(arrayOfShoes1, &arrayOfShoes2, index); }
void CharacterManager::ChangeMyGlovesTo(int index) { showOnlyVariant(arrayOfGlove1, &arrayOfGlove2, index); }

namespace {
// Counts only indexes present in both lists, in step with the check in showOnlyVariant: 3 left and
// 2 right entries make 2 pairs, numbered 0 and 1.
std::size_t pairs(const std::vector<Ref<Node>>& a, const std::vector<Ref<Node>>& b) { return std::min(a.size(), b.size()); }
}  // namespace

SavedLook CharacterManager::savedLook() const {
    // The slots are dress, shoes, gloves in this order; savedLookMisfit and showSavedLook index
    // them the same way, so the three must change together.
    return {KeptLookNumber(currentDressNumber, arrayOfDress.size()),
            KeptLookNumber(currentShoeNumber, pairs(arrayOfShoes1, arrayOfShoes2)),
            KeptLookNumber(currentGloveNumber, pairs(arrayOfGlove1, arrayOfGlove2))};
}

std::string CharacterManager::savedLookMisfit(const SavedLook& look) const {
    // All three checks are made, and the first complaint in slot order is returned. An empty
    // result means that the look fits this character.
    for (const std::string& why : {LookNumberMisfit("dress", look[0], arrayOfDress.size()),
                                   LookNumberMisfit("shoes", look[1], pairs(arrayOfShoes1, arrayOfShoes2)),
                                   LookNumberMisfit("gloves", look[2], pairs(arrayOfGlove1, arrayOfGlove2))})
        if (!why.empty()) return why;
    return {};
}

// A slot of -1 means leave that part alone. There is no range check here, and the number is stored
// before the nodes are switched, so the look should have passed savedLookMisfit for this character
// first.
void CharacterManager::showSavedLook(const SavedLook& look) {
    // Only what changed: an outfit the child never touched stays exactly as the scene made it.
    if (look[0] != -1 && look[0] != currentDressNumber) {
        currentDressNumber = look[0];
        ChangeMyDressTo(currentDressNumber);
    }
    if (look[1] != -1 && look[1] != currentShoeNumber) {
        currentShoeNumber = look[1];
        ChangeMyShoesTo(currentShoeNumber);
    }
    if (look[2] != -1 && look[2] != currentGloveNumber) {
        currentGloveNumber = look[2];
        ChangeMyGlovesTo(currentGloveNumber);
    }
}

// ---------------------------------------------------------------------------------------------
// Arms in front of or behind the body, driven by the clips

void CharacterManager::ChangeArmSorting(const char* armName, int orderNumber) {
    // One latch serves both arms: after the first call gets through, further calls are ignored
    // until ResetMyAnimatorEventValues opens it again. This also keeps an arm from climbing one
    // order higher each time a clip repeats the call.
    if (stopAnimationEvent) return;
    stopAnimationEvent = true;
    // 1 puts the arm in front, any other number behind. If the character's orders run from 3 to
    // 12, the arm gets 13 or 2.
    const int order = orderNumber == 1 ? GetHighestSortingOrder() + 1 : GetLowesetSortingOrder() - 1;
    Node* meshes = node()->find("SpriteMeshes");
    Node* arm = meshes ? meshes->find(armName) : nullptr;
    if (auto* mesh = arm ? arm->getComponent<SkinnedSpriteMesh>() : nullptr) mesh->sortingOrder = order;
}

void CharacterManager::ChangeLeftHandSorting(int orderNumber) { ChangeArmSorting("LeftArm_2", orderNumber); }
void CharacterManager::ChangeRightHandSorting(int orderNumber) { ChangeArmSorting("RightArm_2", orderNumber); }
void CharacterManager::ResetMyAnimatorEventValues() { stopAnimationEvent = false; }

// ---------------------------------------------------------------------------------------------
// Placement

void CharacterManager::InteractedWith() {
    putOnInteractableLayer(node());
    // Has to be cleared before any sorting, because ChangeMySortingOrderAccordingToWorld skips
    // characters marked as being in the bar, and this one would skip itself.
    isInCharacterBar = false;
    for (auto& hand : arrayOfHands)
        if (Node* h = hand.get()) h->setActive(true);
    // Undoes what the bar did to the character: its hands show again and it can serve as a place
    // for other objects.
    if (auto* own = node()->getComponent<PlacingObjectData>()) own->setEnabled(true);

    // Such a character is never offered to an area; it only looks for ground.
    if (!isAllowToChangeAnimation) {
        DetectNearestGround(true);
        return;
    }

    Physics& physics = engine().physics();
    const Vec3 pos = node()->position();
    const Vec2 p(pos.x, pos.y);

    bool groundSeen = false;
    // Ground is merely remembered during the loop, so a fitting area wins even when the ground's
    // collider comes first in the list.
    for (Collider2D* c : physics.overlapCircleAll(p, 0.15f)) {
        if (c->node()->getComponent<PlacingObjectData>()) {
            if (TryAreaOf(c, false)) return;
        } else if (characterTouchesGround(c)) {
            groundSeen = true;
        }
    }
    if (groundSeen) {
        ChangeMySortingOrderAccordingToWorld();
        return;
    }

    groundSeen = false;
    // Reached only when neither an area nor ground was found at the character itself. The same
    // preference holds along the ray straight down: areas first, ground after.
    for (const RaycastHit2D& hit : physics.raycastAll(p, Vec2(0.0f, -1.0f))) {
        Collider2D* c = hit.collider;
        if (!c) continue;
        if (c->node()->getComponent<PlacingObjectData>()) {
            if (TryAreaOf(c, true)) return;
        } else if (characterTouchesGround(c)) {
            groundSeen = true;
        }
    }
    if (groundSeen) {
        // Passes false because the circle above has already found no ground here, so only the drop
        // is left to work out.
        DetectNearestGround(false);
        return;
    }
    // With neither area nor ground anywhere below, the character can't stay where it was let go.
    ResetMyCharacter();
}

// Only colliders listed in arrayOfAreasToCollideWith can take the character. False means that
// nothing was changed, so the caller may go on with the next collider.
bool CharacterManager::TryAreaOf(Collider2D* c, bool below) {
    for (std::size_t index = 0; index < arrayOfAreasToCollideWith.size(); ++index) {
        if (arrayOfAreasToCollideWith[index].get() != c) continue;
        engine().log().info(below ? "We raycasted and get an area with points or nor.."
                                  : "Object is dragged inside an area");
        auto* area = c->node()->getComponent<PlacingObjectData>();
        // An area without points takes the character at the spot where it was dropped. If it lies
        // below, the character keeps its x and sinks to the height of the area's node in half a
        // second.
        if (area->arrayOfPoints.empty()) {
            node()->setParent(area->node());
            node()->setLocalScale(originalScale);
            ChangeMySortingOrderAccordingToPlace(area->getSortingOrderToPlace(), "Default");
            if (below)
                tweens().move(node(), Vec3(node()->position().x, c->node()->position().y, 0.0f), 0.5f);
            lastInteractedWithObject = area->node();
            return true;
        }
        const int k = FindNearestAvailableChildPointInArea(static_cast<int>(index));
        // Every point is taken. The search goes on and normally ends in false, which lets the
        // caller try another area or the ground.
        if (k == -1) continue;
        PlayARandomPlaceOrItemSound(area->arrayOfObjectPlacedSounds, area->isLoopType, area->myAudioSource);
        Node* point = area->arrayOfPoints[static_cast<std::size_t>(k)].get();
        node()->setParent(point);
        // Set after the new parent because it is a local scale; this also replaces the size the
        // bar gave the character.
        node()->setLocalScale(originalScale);
        ChangeMySortingOrderAccordingToPlace(area->getSortingOrderToPlace(), "Default");
        // The move takes a quarter of a second, in which the area or the point may disappear. The
        // Refs let the callback notice that and skip the event.
        Ref<PlacingObjectData> areaRef(area);
        Ref<Node> pointRef(point);
        tweens().move(node(), point->position(), 0.25f).onComplete([areaRef, pointRef] {
            if (areaRef && pointRef) areaRef->PlayObjectPlacedEvent(pointRef.get());
        });
        if (area->clipToPlay)
            if (auto* anim = node()->getComponent<Animator>()) anim->Play(area->clipToPlay->name);
        lastInteractedWithObject = area->node();
        return true;
    }
    return false;
}

void CharacterManager::DetectNearestGround(bool onGround) {
    Physics& physics = engine().physics();
    const Vec3 pos = node()->position();
    const Vec2 p(pos.x, pos.y);
    // Looks for ground right at the feet first, so a character already standing on some is sorted
    // but not moved.
    if (onGround) {
        for (Collider2D* c : physics.overlapCircleAll(p, 0.1f))
            if (characterTouchesGround(c)) {
                ChangeMySortingOrderAccordingToWorld();
                return;
            }
    }
    Node* chosen = nullptr;
    float nearest = 100.0f;  // only ground nodes nearer than 100 units count
    for (const RaycastHit2D& hit : physics.raycastAll(p, Vec2(0.0f, -1.0f))) {
        if (!characterTouchesGround(hit.collider)) continue;
        // Measured to the ground node's position, not to where the ray hit, because the node's
        // height is also where the character will land. On a tie the first hit stays chosen.
        const float d = glm::distance(pos, hit.collider->node()->position());
        if (d < nearest) {
            nearest = d;
            chosen = hit.collider->node();
        }
    }
    if (!chosen) {
        // Nothing to stand on below: stay here, drawn by this height rather than on the drag layer.
        ChangeMySortingOrderAccordingToWorld();
        return;
    }
    // Sorting waits for the landing, since the order depends on the final height and would
    // otherwise be computed from mid-air.
    tweens().moveAxis(node(), 1, chosen->position().y, 0.5f).onComplete([this] { ChangeMySortingOrderAccordingToWorld(); });
}

void CharacterManager::ChangeMySortingOrderAccordingToWorld() {
    if (ItemMover::instance) ItemMover::instance->ChangeMyScaleAccordingToWorld(node());
    const Vec3 here = node()->position();
    const int layer = engine().project().layerIndex("InteractableObject");
    // Layer 8 would give the mask 256. Without such a layer, -1 has all bits set and lets every
    // layer through.
    const int mask = layer >= 0 ? (1 << layer) : -1;
    auto found = engine().physics().overlapCircleAll(Vec2(here.x, here.y), 0.6f, mask);
    int k = 0;
    // Sorts the whole group around this spot, including this character when its own collider is
    // found, so that neighbours don't share an order. Characters in the bar, or with nodes more
    // than 2 units away, keep theirs.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        auto* other = (*it)->node()->getComponent<CharacterManager>();
        if (!other || other->isInCharacterBar) continue;
        const Vec3 there = other->node()->position();
        if (glm::distance(here, there) > 2.0f) continue;
        ++k;
        // Depth weighs 42 per step and the place in the group 10. At a depth order of 3, the first
        // character gets 10 + 126 = 136 and the second 146, which leaves a gap between them for
        // their parts.
        other->ChangeMySortingOrderAccordingToPlace(10 * k + 42 * WorldDepthOrder(there.y), "Default");
    }
}

void CharacterManager::ResetMyCharacter() {
    engine().log().info("Resetting the Character Position.");
    node()->setRotation(originalRotation);
    CharacterBarController* bar = CharacterBarController::instance.get();
    // Decides by where the drag began: from -3.5 downwards the character goes back to the bar,
    // provided there is one with points. The check for points is needed because the search returns
    // 0 even for an empty list.
    if (ItemMover::previousPosition->y <= -3.5f && bar && !bar->arrayOfStandingPoints.empty()) {
        const int i = bar->FindTheNearestChild_WithoutParent(node());
        node()->setParent(bar->arrayOfStandingPoints[static_cast<std::size_t>(i)].get());
        node()->setLocalPosition(Vec3(0.0f));
        isInCharacterBar = true;
        ChangeMySortingOrderAccordingToPlace(initSortingOrder, "Character_Layer");
        // Back in the bar it is as the bar keeps its characters: hands hidden, own place off.
        for (auto& hand : arrayOfHands)
            if (Node* h = hand.get()) h->setActive(false);
        if (auto* own = node()->getComponent<PlacingObjectData>()) own->setEnabled(false);
    } else {
        node()->setParent(nullptr);
        node()->setPosition(ItemMover::previousPosition);
        // InteractedWith may fail again and come back here. The flag allows that single retry from
        // the previous position; without it the two methods would call each other without end.
        if (!stopRecursion) {
            stopRecursion = true;
            InteractedWith();
            stopRecursion = false;
        } else {
            // The second failure in a row leaves it here; it must not stay on the drag layer.
            ChangeMySortingOrderAccordingToWorld();
            ChangeMySortingOrderAccordingToPlace(GetLowesetSortingOrder(), "Default");
        }
    }
    // With a bar in the scene this is the same scale that OnTouchEnded gives a dropped character;
    // without one, the character's originalScale applies.
    const float f = bar ? bar->CharacterScalingUpFactor : originalScale.x;
    node()->setLocalScale(bar ? Vec3(f, f, 1.0f) : originalScale);
}

void CharacterManager::describe(Fields<CharacterManager>& f) {
    f.base<Interactable>();
    f.field("isInCharacterBar", &CharacterManager::isInCharacterBar);
    f.field("arrayOfDress", &CharacterManager::arrayOfDress);
    f.field("arrayOfShoes1", &CharacterManager::arrayOfShoes1);
    f.field("arrayOfShoes2", &CharacterManager::arrayOfShoes2);
    f.field("arrayOfGlove1", &CharacterManager::arrayOfGlove1);
    f.field("arrayOfGlove2", &CharacterManager::arrayOfGlove2);
    f.field("currentDressNumber", &CharacterManager::currentDressNumber);
    f.field("currentShoeNumber", &CharacterManager::currentShoeNumber);
    f.field("currentGloveNumber", &CharacterManager::currentGloveNumber);
    f.field("AutoGetParts", &CharacterManager::AutoGetParts);
    f.field("arrayOfHands", &CharacterManager::arrayOfHands);
    f.field("arrayOfBodyParts", &CharacterManager::arrayOfBodyParts);
    f.field("stopRecursion", &CharacterManager::stopRecursion);
    f.field("stopAnimationEvent", &CharacterManager::stopAnimationEvent);
    // Registered by name so they can be called from data. ResetMyAnimatorEventValues belongs with
    // the two arm methods: a clip that sorts an arm needs it to reopen the latch for the next
    // change.
    f.method("ChangeMyDressTo", &CharacterManager::ChangeMyDressTo);
    f.method("ChangeMyShoesTo", &CharacterManager::ChangeMyShoesTo);
    f.method("ChangeMyGlovesTo", &CharacterManager::ChangeMyGlovesTo);
    f.method("ChangeLeftHandSorting", &CharacterManager::ChangeLeftHandSorting);
    f.method("ChangeRightHandSorting", &CharacterManager::ChangeRightHandSorting);
    f.method("ResetMyAnimatorEventValues", &CharacterManager::ResetMyAnimatorEventValues);
    f.method("GetActiveDressNumber", &CharacterManager::GetActiveDressNumber);
}

PLAYSET_COMPONENT(CharacterManager)

}  // namespace playset
