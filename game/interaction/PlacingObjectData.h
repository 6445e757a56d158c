#pragma once
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A place that accepts dropped objects: a trigger collider, optional snap points, the depth
// order placed objects take, sounds, and the event machines and farm plots listen to.
class PlacingObjectData : public Behaviour {
public:
    using ObjectPlacedTo = Event<Node*>;  // objectPlacingPoint: the point node the object arrived on

    bool isTouchedObjectReset = false;
    bool isManualMode = false;
    Ref<SpriteRenderer> objectForReference_SP;
    Ref<SkinnedSpriteMesh> objectForReference_SMI;
    int sortingOrderOfPlacingObject = 0;
    std::string sortingLayerNameOfPlacingObject;
    bool isToUseWorldSortingOrder = false;
    bool isAutoGet = false;
    // An object on a point is a child of the point node, so a point with a child is occupied.
    std::vector<Ref<Node>> arrayOfPoints;
    AnimationClipRef clipToPlay;
    std::vector<AudioClipRef> arrayOfObjectPlacedSounds;
    bool isLoopType = false;
    float ClipVolume = 0.5f;
    ObjectPlacedTo OnObjectPlaced;
    Ref<AudioSource> myAudioSource;
    Ref<Collider2D> myCollider2D;

    // One order above the reference renderer (the skinned mesh wins), or the authored order.
    int getSortingOrderToPlace();
    std::string getSortingLayerNameToPlace();
    void PlayObjectPlacedEvent(Node* pointObject);
    void StopLoopSound();

    void onEnable() override;
    void start() override;
    static void describe(Fields<PlacingObjectData>& f);

private:
    void refreshFromReferences();
};

}  // namespace playset
