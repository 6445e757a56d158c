/*
 * Keeps the state of a drop area: its snap points, the sorting order and layer for placed objects,
 * and a looping sound source. onEnable can fill the points from the node's children, and start
 * prepares the collider and, for loop types, the audio source. Outside manual mode the two getters
 * read the reference renderers anew on each call and store the result in the same fields that
 * manual mode returns untouched. PlayObjectPlacedEvent hands the point node to the listeners.
 */
#include "game/interaction/PlacingObjectData.h"

#include "engine/Engine.h"

namespace playset {

void PlacingObjectData::onEnable() {
    if (isAutoGet) {
        // Clearing first keeps a second enabling from listing the same children twice.
        arrayOfPoints.clear();
        for (Node* child : node()->children()) arrayOfPoints.emplace_back(child);
    }
    if (!isManualMode) refreshFromReferences();
}

void PlacingObjectData::start() {
    myCollider2D = node()->getComponent<Collider2D>();
    if (myCollider2D) myCollider2D->isTrigger = true;
    else engine().log().error("PlacingObjectData on " + node()->path() + " has no collider");
    if (isLoopType) {
        node()->addComponent<AudioSource>();
        myAudioSource = node()->getComponent<AudioSource>();
        myAudioSource->playOnAwake = false;
        myAudioSource->loop = true;
        myAudioSource->volume = ClipVolume;
    }
}

void PlacingObjectData::refreshFromReferences() {
    // The mesh is read last, so it wins when both references are set: sprite order 5 and mesh
    // order 8 give 9. With neither set, the stored order stays.
    if (objectForReference_SP) sortingOrderOfPlacingObject = objectForReference_SP->sortingOrder + 1;
    if (objectForReference_SMI) sortingOrderOfPlacingObject = objectForReference_SMI->sortingOrder + 1;
}

int PlacingObjectData::getSortingOrderToPlace() {
    if (isManualMode) return sortingOrderOfPlacingObject;
    refreshFromReferences();
    return sortingOrderOfPlacingObject;
}

std::string PlacingObjectData::getSortingLayerNameToPlace() {
    if (isManualMode) return sortingLayerNameOfPlacingObject;
    // The layer name is copied unchanged, since only the order is raised by one; here too the mesh
    // overrides the sprite.
    if (objectForReference_SP) sortingLayerNameOfPlacingObject = objectForReference_SP->sortingLayerName;
    if (objectForReference_SMI) sortingLayerNameOfPlacingObject = objectForReference_SMI->sortingLayerName;
    return sortingLayerNameOfPlacingObject;
}

void PlacingObjectData::PlayObjectPlacedEvent(Node* pointObject) { OnObjectPlaced.raise(pointObject); }

void PlacingObjectData::StopLoopSound() {
    if (!myAudioSource) return;
    myAudioSource->Stop();
    // The source itself is kept and only emptied, so it can be given another clip later.
    myAudioSource->clip.reset();
}

void PlacingObjectData::describe(Fields<PlacingObjectData>& f) {
    f.field("isTouchedObjectReset", &PlacingObjectData::isTouchedObjectReset);
    f.field("isManualMode", &PlacingObjectData::isManualMode);
    f.field("objectForReference_SP", &PlacingObjectData::objectForReference_SP);
    f.field("objectForReference_SMI", &PlacingObjectData::objectForReference_SMI);
    f.field("sortingOrderOfPlacingObject", &PlacingObjectData::sortingOrderOfPlacingObject);
    f.field("sortingLayerNameOfPlacingObject", &PlacingObjectData::sortingLayerNameOfPlacingObject);
    f.field("isToUseWorldSortingOrder", &PlacingObjectData::isToUseWorldSortingOrder);
    f.field("isAutoGet", &PlacingObjectData::isAutoGet);
    f.field("arrayOfPoints", &PlacingObjectData::arrayOfPoints);
    f.field("clipToPlay", &PlacingObjectData::clipToPlay);
    f.field("arrayOfObjectPlacedSounds", &PlacingObjectData::arrayOfObjectPlacedSounds);
    f.field("isLoopType", &PlacingObjectData::isLoopType);
    f.field("ClipVolume", &PlacingObjectData::ClipVolume);
    f.field("myAudioSource", &PlacingObjectData::myAudioSource);
    f.field("myCollider2D", &PlacingObjectData::myCollider2D);
    f.method("StopLoopSound", &PlacingObjectData::StopLoopSound);
}

PLAYSET_COMPONENT(PlacingObjectData)

}  // namespace playset
