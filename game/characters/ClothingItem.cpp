/*
 * Carries a clothing item to its resting place: down to the ground, into an area, or back to its
 * start. PlaceInAreaOf offers the item to one collider and answers whether an area took it, so
 * callers can go on to the next collider on false. The moves are tweens that outlast the call, so
 * what depends on arrival, such as the drawing order by height or the area's placed event, waits
 * in a completion callback.
 */
#include "game/characters/ClothingItem.h"

#include "engine/Engine.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

void ClothingItem::GoToGround() {
    const Vec3 here = node()->position();
    Node* chosen = nullptr;
    float best = 0.0f;
    for (Node* g : engine().findAllWithTag("Ground")) {
        // The full distance decides, though only the height is animated afterwards. From y 3,
        // grounds straight below at -2 and -4 are 5 and 7 away, so the item falls to -2.
        const float d = glm::distance(here, g->position());
        if (!chosen || d < best) {
            chosen = g;
            best = d;
        }
    }
    if (!chosen) {
        // A scene without ground: the item stays where it is, drawn by its height.
        ChangeMySortingOrderAccordingToWorld();
        return;
    }
    tweens().moveAxis(node(), 1, chosen->position().y, 0.5f).onComplete([this] { ChangeMySortingOrderAccordingToWorld(); });
}

void ClothingItem::ShrinkAndReturn() {
    tweens().scale(node(), 0.0f, 0.25f).onComplete([this] {
        // The item moves while its scale is zero, so the jump is not seen.
        node()->setParent(nullptr);
        node()->setPosition(originalPosition);
        tweens().scale(node(), originalScale, 1.0f);
    });
}

bool ClothingItem::PlaceInAreaOf(Collider2D* c, bool below) {
    for (std::size_t index = 0; index < arrayOfAreasToCollideWith.size(); ++index) {
        if (arrayOfAreasToCollideWith[index].get() != c) continue;
        engine().log().info(below ? "We raycasted and get an area with points or nor.."
                                  : "Object is dragged inside an area");
        // Callers have already found a PlacingObjectData on this collider's node, and this method
        // relies on that.
        auto* area = c->node()->getComponent<PlacingObjectData>();
        if (area->arrayOfPoints.empty()) {
            node()->setParent(area->node());
            node()->setLocalScale(originalScale);
            ChangeMySortingOrderAccordingToPlace(area->getSortingOrderToPlace(), "Default");
            if (below)
                tweens().move(node(), Vec3(node()->position().x, c->node()->position().y, 0.0f), 0.5f);
            return true;
        }
        const int k = FindNearestAvailableChildPointInArea(static_cast<int>(index));
        if (k == -1) continue;
        if (!below) PlayARandomPlaceOrItemSound(area->arrayOfObjectPlacedSounds, area->isLoopType, area->myAudioSource);
        Node* point = area->arrayOfPoints[static_cast<std::size_t>(k)].get();
        node()->setParent(point);
        node()->setLocalScale(originalScale);
        ChangeMySortingOrderAccordingToPlace(area->getSortingOrderToPlace(), "Default");
        Ref<PlacingObjectData> areaRef(area);
        Ref<Node> pointRef(point);
        tweens().move(node(), point->position(), 0.25f).onComplete([areaRef, pointRef] {
            if (areaRef && pointRef) areaRef->PlayObjectPlacedEvent(pointRef.get());
        });
        if (!below && area->isTouchedObjectReset) ShrinkAndReturn();
        // This comes after the reparenting, so root() is the top of the area's hierarchy and no
        // longer the item itself.
        if (area->clipToPlay) {
            // Found by the circle the area's whole hierarchy plays it; found below, the item does.
            Node* player = below ? node() : node()->root();
            if (auto* anim = player->getComponent<Animator>()) anim->Play(area->clipToPlay->name);
        }
        return true;
    }
    return false;
}

}  // namespace playset
