#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Behaviour.h"

namespace playset {

class PlacingObjectData;

// World depth order of a height: lower on screen is drawn in front. Single-precision products,
// each truncated toward zero before the subtraction, so every copy of the rule agrees exactly.
int WorldDepthOrder(float worldY);
// Depth re-basing of any node by its height: sprite renderers and skinned meshes are shifted
// separately, each group so that its first member (hierarchy order) lands on the height's order,
// all moved to "Default". No scale change.
void ChangeNodeSortingOrderByHeight(Node* node);
// Whether a point lies on the scene's background picture (true in a scene without one). With the
// character bar open the camera shows a strip below it: a toy left lying there would be out of
// reach once the bar closes.
bool OnBackground(const Vec3& worldPoint);

// What an object wears or shows that the save file keeps: three numbers, -1 where it keeps none.
// A character: its dress, shoes and gloves; a dress: the dress it shows and whether unfolded (1)
// or folded (0); a pair of shoes or gloves: the pair it shows.
using SavedLook = std::array<int, 3>;
inline constexpr SavedLook kNoLook{-1, -1, -1};
// `number` if it names one of `count` variants, else -1: a number the content cannot show is
// not kept, so it never makes a file unreadable.
int KeptLookNumber(int number, std::size_t count);
// Why a stored number names none of `count` variants of `what` (-1 is always fine).
std::string LookNumberMisfit(const char* what, int number, std::size_t count);

// Everything a child can drag: remembers where it started, which areas it may go into, its
// sounds, and announces the start and end of each drag.
class Interactable : public Behaviour {
public:
    using OnTocuhStart = Event<>;
    using OnTocuhEnded = Event<>;

    std::vector<Ref<Collider2D>> arrayOfAreasToCollideWith;
    bool isAllowToDrag = true;
    bool isCheckDownwards = true;
    bool isAllowToChangeAnimation = true;
    AnimationClipRef animationToTrigger;
    bool isAllowToResetAnimationOnTouch = true;
    AudioClipRef tappingSound;
    std::vector<AudioClipRef> arrayOfObjectPlacedSounds;
    bool isLoopType = false;
    float ClipVolume = 0.5f;
    Ref<AudioSource> myAudioSource;
    Vec3 originalScale{1.0f};
    Vec3 originalPosition{0.0f};
    Quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Ref<Node> initParent;
    int initSortingOrder = 0;
    bool initAllowToDrag = true;
    Ref<Node> lastInteractedWithObject;
    float boundsArea = 0.25f;

    OnTocuhStart OnTouchDown;
    OnTocuhEnded OnTouchEnded;

    // Settles the object after a drop: a point of one of its areas, an area, the ground, or home.
    virtual void InteractedWith();
    // Falls straight down onto the nearest ground below (or, with onGround, stays when already on it).
    void DetectNearestGround(bool onGround);
    void ResetMe();
    void StartAction();
    void EndAction();
    void ChangeMySortingOrderAccordingToWorld();
    int GetLowesetSortingOrder() const;
    int GetHighestSortingOrder() const;
    // Shifts every renderer so the lowest lands on l, keeping their distances; all on the layer.
    void ChangeMySortingOrderAccordingToPlace(int l, const std::string& sortingOrderLayer);
    void PlayLoopSound();
    void StopLoopSound();

    // The look the save file keeps (kNoLook for objects that wear and show nothing), why a
    // stored look cannot be shown by this object (empty when it can), and showing one that can.
    virtual SavedLook savedLook() const { return kNoLook; }
    virtual std::string savedLookMisfit(const SavedLook& look) const;
    virtual void showSavedLook(const SavedLook& /*look*/) {}

    void awake() override;
    void start() override;
    static void describe(Fields<Interactable>& f);

protected:
    // Index of the chosen point of arrayOfAreasToCollideWith[Index], or -1 when the area is full.
    int FindNearestAvailableChildPointInArea(int Index);
    // The area's sounds win over the object's own.
    void PlayARandomPlaceOrItemSound(const std::vector<AudioClipRef>& PODSounds, bool isLoop,
                                     const Ref<AudioSource>& mySource);

    // The settling steps, shared with the classes that override InteractedWith().
    void PlayPlacingSoundOf(PlacingObjectData& area);
    void PlayOwnAnimation();
    void RestInAreaOnDrop(PlacingObjectData& area);
    void RestInAreaBelow(PlacingObjectData& area, Node* hitNode);
    void SnapToPointOnDrop(PlacingObjectData& area, int k);
    void SnapToPointBelow(PlacingObjectData& area, int k);
    // Step 1 of a snap in both forms: sound, parent, size and angle, depth, move onto the point.
    Node* BeginSnapToPoint(PlacingObjectData& area, int k);
    // The index of c in arrayOfAreasToCollideWith that leads to a placement, tried in order, or
    // false when none does. `below` selects the downward forms.
    bool TryPlaceInAreaOf(Collider2D* c, bool below, Node* hitNode);
};

}  // namespace playset
