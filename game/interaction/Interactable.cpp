/*
 * Decides where a dragged object ends up once it is let go, and keeps its drawing order in step
 * with its height. InteractedWith() first looks under the object, then straight down, and ends in
 * one of four ways: in a listed area, on a free point of such an area, on the ground, or back home
 * through ResetMe(). The home state is gathered in awake() and start(), so both must have run
 * before a reset. Parenting is immediate, while movement runs in tweens whose completion steps
 * play sounds, raise the placed event or refresh the depth.
 */
#include "game/interaction/Interactable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "game/interaction/PictureReach.h"
#include "game/interaction/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

namespace playset {

// ---------------------------------------------------------------------------------------------
// Depth rule

int WorldDepthOrder(float worldY) {
    // Both products stay in single precision: -2.01 must give -201 here, not -200.
    const float top = 100.0f * MainScript::maxHeightFromCenter;
    // With a background top at 5, a height of 3 gives |500 - 300| = 200 and -2.01 gives |500 +
    // 201| = 701, so the lower object has the larger order and is drawn in front.
    const float here = 100.0f * worldY;
    const int a = static_cast<int>(top);   // truncation toward zero
    const int b = static_cast<int>(here);
    return std::abs(a - b);
}

void ChangeNodeSortingOrderByHeight(Node* node) {
    if (!node) return;
    const int a = WorldDepthOrder(node->position().y);
    auto sprites = node->getComponentsInChildren<SpriteRenderer>(true);
    if (!sprites.empty()) {
        // Copied before the loop, because the loop's first step changes this very renderer. With
        // orders 5 and 7 and a height order of 701, the shift is 696 and the results are 701 and
        // 703.
        const int b = sprites.front()->sortingOrder;
        for (auto* sr : sprites) {
            sr->sortingLayerName = "Default";
            sr->sortingOrder += a - b;
        }
    }
    auto meshes = node->getComponentsInChildren<SkinnedSpriteMesh>(true);
    if (!meshes.empty()) {
        const int b = meshes.front()->sortingOrder;
        for (auto* sm : meshes) {
            sm->sortingLayerName = "Default";
            sm->sortingOrder += a - b;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Interactable::awake() {
    // Scale and position are local, so they only mean something under the parent that start()
    // records; ResetMe() puts the three back together.
    originalScale = node()->localScale();
    originalPosition = node()->localPosition();
    const int layer = engine().project().layerIndex("InteractableObject");
    // ItemMover picks by layer mask, so the object has to sit on this layer to be found. A project
    // without the layer gives a negative index and the node keeps the layer it has.
    if (layer >= 0) node()->layer = layer;
}

void Interactable::start() {
    initParent = node()->parent();
    originalRotation = node()->localRotation();
    initAllowToDrag = isAllowToDrag;
    initSortingOrder = GetLowesetSortingOrder();

    // The width of the first enabled sprite sets the reach of the drop search, which uses a
    // quarter of it as radius: a picture 2 units wide searches 0.5 units around its position.
    // Skinned meshes are asked only when no enabled sprite was found, and with neither the field
    // keeps its earlier value.
    bool measured = false;
    for (auto* sr : node()->getComponentsInChildren<SpriteRenderer>(false)) {
        if (!sr->enabled()) continue;
        boundsArea = sr->bounds().size.x;
        measured = true;
        break;
    }
    if (!measured) {
        for (auto* sm : node()->getComponentsInChildren<SkinnedSpriteMesh>(false)) {
            if (!sm->enabled()) continue;
            boundsArea = sm->bounds().size.x;
            break;
        }
    }

    // Only looping objects get a source here. The volume is copied once, so a later change to
    // ClipVolume does not reach the source by itself.
    if (isLoopType) {
        node()->addComponent<AudioSource>();
        myAudioSource = node()->getComponent<AudioSource>();
        myAudioSource->playOnAwake = false;
        myAudioSource->loop = true;
        myAudioSource->volume = ClipVolume;
    }
}

// ---------------------------------------------------------------------------------------------
// Depth order

namespace {
// Lowest and highest sorting order over every sprite and skinned mesh below the node; an object
// without any renderer (never authored) reads as 0 for both.
std::pair<int, int> sortingOrderRange(const Node* node) {
    // Gathers the same renderers that ChangeMySortingOrderAccordingToPlace() shifts; if the two
    // sets differed, the lowest one would no longer land on the requested order.
    std::vector<int> orders;
    for (auto* sr : node->getComponentsInChildren<SpriteRenderer>(true)) orders.push_back(sr->sortingOrder);
    for (auto* sm : node->getComponentsInChildren<SkinnedSpriteMesh>(true)) orders.push_back(sm->sortingOrder);
    if (orders.empty()) return {0, 0};
    const auto [low, high] = std::minmax_element(orders.begin(), orders.end());
    return {*low, *high};
}
}  // namespace

int Interactable::GetLowesetSortingOrder() const { return sortingOrderRange(node()).first; }

int Interactable::GetHighestSortingOrder() const { return sortingOrderRange(node()).second; }

void Interactable::ChangeMySortingOrderAccordingToPlace(int l, const std::string& sortingOrderLayer) {
    // Taken once, before any renderer moves. Orders 3, 5 and 9 sent to 701 give a delta of 698 and
    // become 701, 703 and 707. Sprites and meshes share this delta, so their order relative to
    // each other survives, unlike in ChangeNodeSortingOrderByHeight().
    const int delta = l - GetLowesetSortingOrder();
    for (auto* sr : node()->getComponentsInChildren<SpriteRenderer>(true)) {
        sr->sortingLayerName = sortingOrderLayer;
        sr->sortingOrder += delta;
    }
    for (auto* sm : node()->getComponentsInChildren<SkinnedSpriteMesh>(true)) {
        sm->sortingLayerName = sortingOrderLayer;
        sm->sortingOrder += delta;
    }
}

// Applies both effects of height, depth and size. Without an ItemMover in the scene the size is
// left alone and only the depth changes.
void Interactable::ChangeMySortingOrderAccordingToWorld() {
    const int l = WorldDepthOrder(node()->position().y);
    if (ItemMover::instance) ItemMover::instance->ChangeMyScaleAccordingToWorld(node());
    ChangeMySortingOrderAccordingToPlace(l, "Default");
}

// The edges count as inside. A background that is missing, or has no renderer or sprite, sets no
// limit and accepts every point.
bool OnBackground(const Vec3& p) {
    if (!MainScript::instance || !MainScript::instance->bgTransform) return true;
    auto* sr = MainScript::instance->bgTransform->getComponent<SpriteRenderer>();
    if (!sr || !sr->sprite) return true;
    const Bounds b = sr->bounds();
    return p.x >= b.min().x && p.x <= b.max().x && p.y >= b.min().y && p.y <= b.max().y;
}

// ---------------------------------------------------------------------------------------------
// Home, actions, sounds

void Interactable::ResetMe() {
    // The parent comes first because the scale and position below are relative to it; set the
    // other way round, they would be applied under the area or point the object is leaving.
    node()->setParent(initParent.get());
    node()->setLocalScale(originalScale);
    node()->setLocalPosition(originalPosition);
    node()->setRotation(originalRotation);
    isAllowToDrag = initAllowToDrag;
    ChangeMySortingOrderAccordingToPlace(initSortingOrder, "Default");
}

void Interactable::StartAction() { OnTouchDown.raise(); }
void Interactable::EndAction() { OnTouchEnded.raise(); }

// A non-empty area list settles the matter: even if its looping source is missing, the object's
// own sounds are not used instead. isLoop describes the area's sounds, whereas isLoopType further
// down describes the object's own.
void Interactable::PlayARandomPlaceOrItemSound(const std::vector<AudioClipRef>& PODSounds, bool isLoop,
                                               const Ref<AudioSource>& mySource) {
    if (!PODSounds.empty()) {
        const auto& clip = PODSounds[static_cast<std::size_t>(
            engine().random().Range(0, static_cast<int>(PODSounds.size())))];
        if (isLoop) {
            if (mySource) {
                mySource->clip = clip;
                mySource->Play();
            }
        } else if (SoundManager::instance) {
            SoundManager::instance->PlayEffect(clip);
        }
        return;
    }
    if (arrayOfObjectPlacedSounds.empty()) return;
    if (isLoopType) {
        PlayLoopSound();
        return;
    }
    // The random number is used directly as an index, which relies on the upper bound of Range()
    // being left out: three sounds give 0, 1 or 2.
    const auto& clip = arrayOfObjectPlacedSounds[static_cast<std::size_t>(
        engine().random().Range(0, static_cast<int>(arrayOfObjectPlacedSounds.size())))];
    if (SoundManager::instance) SoundManager::instance->PlayEffect(clip);
}

// Does nothing without a source or without sounds, so callers need not check whether the object
// loops. The source for a looping object is made in start(), so an earlier call may find none.
void Interactable::PlayLoopSound() {
    if (!myAudioSource || arrayOfObjectPlacedSounds.empty()) return;
    myAudioSource->clip = arrayOfObjectPlacedSounds[static_cast<std::size_t>(
        engine().random().Range(0, static_cast<int>(arrayOfObjectPlacedSounds.size())))];
    myAudioSource->Play();
}

void Interactable::StopLoopSound() {
    if (!myAudioSource) return;
    myAudioSource->Stop();
    myAudioSource->clip.reset();
}

// ---------------------------------------------------------------------------------------------
// Settling after a drop

namespace {

bool isGround(const Collider2D* c) { return c && c->node()->tag == "Ground"; }

// The clip serves only as a name here: the node's animator must have a state called the same as
// the clip. A missing node, clip or animator is passed over silently.
void playState(Node* n, const AnimationClipRef& clip) {
    if (!n || !clip) return;
    if (auto* anim = n->getComponent<Animator>()) anim->Play(clip->name);
}

}  // namespace

// Areas take precedence over ground in both searches: an area that accepts the object returns at
// once, while ground is only noted until the loop is over. An enabled area that is not listed for
// this object, or has no free point, does not stop the search. Such a collider is not counted as
// ground either, even when tagged so, because the ground test is its else branch.
void Interactable::InteractedWith() {
    const Vec3 pos = node()->position();
    const Vec2 p(pos.x, pos.y);
    Physics& physics = engine().physics();

    // Drop search: whatever lies under the object, in the engine's overlap order.
    bool groundSeen = false;
    for (Collider2D* c : physics.overlapCircleAll(p, boundsArea * 0.25f)) {
        auto* area = c->node()->getComponent<PlacingObjectData>();
        if (area && area->enabled()) {
            if (TryPlaceInAreaOf(c, false, nullptr)) return;
        } else if (isGround(c)) {
            groundSeen = true;
        }
    }
    // The ground's edge under the circle keeps the object only where it lies on the background.
    if (groundSeen && OnBackground(pos)) {
        ChangeMySortingOrderAccordingToWorld();
        return;
    }
    // Objects that do not look downwards for areas still fall to the ground, and stay where they
    // are if there is none; they never reach the ResetMe() at the end.
    if (!isCheckDownwards) {
        DetectNearestGround(false);
        return;
    }

    // Downward search: an area of its own or the ground straight below, nearest first.
    groundSeen = false;
    for (const RaycastHit2D& hit : physics.raycastAll(p, Vec2(0.0f, -1.0f))) {
        Collider2D* c = hit.collider;
        if (!c) continue;
        auto* area = c->node()->getComponent<PlacingObjectData>();
        if (area && area->enabled()) {
            // The collider's node goes along so that RestInAreaBelow() can take its height as the
            // landing height.
            if (TryPlaceInAreaOf(c, true, c->node())) return;
        } else if (isGround(c)) {
            groundSeen = true;
        }
    }
    if (groundSeen) {
        DetectNearestGround(false);
        return;
    }
    // No area took the object and no ground lies below, so it goes home instead of being left in
    // the air.
    ResetMe();
}

// The caller must already have found a PlacingObjectData on the collider's node, since it is used
// here without a check. An area without points takes any number of objects; one with points takes
// the object only if a point can be found. False tells the caller to go on to its next collider.
bool Interactable::TryPlaceInAreaOf(Collider2D* c, bool below, Node* hitNode) {
    for (std::size_t index = 0; index < arrayOfAreasToCollideWith.size(); ++index) {
        // Identity, not name: only the very collider listed for this object counts.
        if (arrayOfAreasToCollideWith[index].get() != c) continue;
        engine().log().info(below ? "We raycasted and get an area with points or nor.."
                                  : "Object is dragged inside an area");
        auto* area = c->node()->getComponent<PlacingObjectData>();
        if (area->arrayOfPoints.empty()) {
            if (below) RestInAreaBelow(*area, hitNode);
            else RestInAreaOnDrop(*area);
            return true;
        }
        const int k = FindNearestAvailableChildPointInArea(static_cast<int>(index));
        if (k != -1) {
            if (below) SnapToPointBelow(*area, k);
            else SnapToPointOnDrop(*area, k);
            return true;
        }
    }
    return false;
}

void Interactable::PlayPlacingSoundOf(PlacingObjectData& area) {
    PlayARandomPlaceOrItemSound(area.arrayOfObjectPlacedSounds, area.isLoopType, area.myAudioSource);
}

void Interactable::PlayOwnAnimation() { playState(node(), animationToTrigger); }

// The object stays inside the area without a tween, so the sound can play at once. The parent is
// set before the scale because the scale is relative to it.
void Interactable::RestInAreaOnDrop(PlacingObjectData& area) {
    node()->setParent(area.node());
    PlayPlacingSoundOf(area);
    node()->setLocalScale(originalScale);
    ChangeMySortingOrderAccordingToPlace(area.getSortingOrderToPlace(), "Default");
    PlayOwnAnimation();
    lastInteractedWithObject = area.node();
}

void Interactable::RestInAreaBelow(PlacingObjectData& area, Node* hitNode) {
    node()->setParent(area.node());
    node()->setLocalScale(originalScale);
    ChangeMySortingOrderAccordingToPlace(area.getSortingOrderToPlace(), "Default");
    // Only the height is taken from the hit node. The object keeps its x, and its z goes to 0
    // during the move.
    const float y = (hitNode ? hitNode : area.node())->position().y;
    // The area may be gone by the time the half-second move ends, so the callback holds a
    // reference it can test. The sound waits for the landing, unlike in RestInAreaOnDrop().
    Ref<PlacingObjectData> areaRef(&area);
    tweens().move(node(), Vec3(node()->position().x, y, 0.0f), 0.5f).onComplete([this, areaRef] {
        if (areaRef) PlayPlacingSoundOf(*areaRef);
    });
    PlayOwnAnimation();
    lastInteractedWithObject = area.node();
}

// Here k must be the index of an existing point, as FindNearestAvailableChildPointInArea() returns
// it; the point is used without a check.
Node* Interactable::BeginSnapToPoint(PlacingObjectData& area, int k) {
    PlayPlacingSoundOf(area);
    Node* point = area.arrayOfPoints[static_cast<std::size_t>(k)].get();
    // Parenting is also what claims the point: the search treats a point with children as taken,
    // so no second object can choose it while this one is still moving.
    node()->setParent(point);
    node()->setLocalScale(originalScale);
    node()->setLocalRotation(originalRotation);
    ChangeMySortingOrderAccordingToPlace(area.getSortingOrderToPlace(), "Default");
    Ref<PlacingObjectData> areaRef(&area);
    Ref<Node> pointRef(point);
    // The placed event comes only when the object arrives, after 0.25 s, and is dropped if the
    // area or the point has gone by then.
    tweens().move(node(), point->position(), 0.25f).onComplete([areaRef, pointRef] {
        if (areaRef && pointRef) areaRef->OnObjectPlaced.raise(pointRef.get());
    });
    return point;
}

void Interactable::SnapToPointOnDrop(PlacingObjectData& area, int k) {
    BeginSnapToPoint(area, k);
    if (area.isTouchedObjectReset) {
        // Shrinking takes 1 s against 0.25 s for the move, so the object reaches its point before
        // it goes home. ResetMe() gives it its size back. Returning here leaves
        // lastInteractedWithObject as it was and plays no animation.
        tweens().scale(node(), 0.0f, 1.0f).onComplete([this] { ResetMe(); });
        return;
    }
    // The area's clip wins; the object's own animation is considered only when the area has none.
    if (area.clipToPlay) {
        playState(node(), area.clipToPlay);
    } else if (animationToTrigger) {
        // The area plays the object's animation: the object sits exactly on the point and the
        // move (with its placed event) is held where it is.
        engine().tweens().pause(node());
        // The point is the parent now, so local zero is exactly the point's position.
        node()->setLocalPosition(Vec3(0.0f));
        playState(area.node(), animationToTrigger);
        if (auto* areaIt = area.node()->getComponent<Interactable>()) areaIt->isAllowToChangeAnimation = false;
    }
    lastInteractedWithObject = area.node();
}

// Differs from SnapToPointOnDrop() in that a resetting area still plays its clip and is still
// recorded, and the object's own animation is never used.
void Interactable::SnapToPointBelow(PlacingObjectData& area, int k) {
    BeginSnapToPoint(area, k);
    if (area.isTouchedObjectReset) tweens().scale(node(), 0.0f, 1.0f).onComplete([this] { ResetMe(); });
    if (area.clipToPlay) playState(node(), area.clipToPlay);
    lastInteractedWithObject = area.node();
}

int Interactable::FindNearestAvailableChildPointInArea(int Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= arrayOfAreasToCollideWith.size()) return -1;
    Collider2D* c = arrayOfAreasToCollideWith[static_cast<std::size_t>(Index)].get();
    if (!c) return -1;
    auto* area = c->node()->getComponent<PlacingObjectData>();
    if (!area || area->arrayOfPoints.empty()) return -1;

    const Vec3 here = node()->position();
    // A free point scores its distance, the point the object already hangs on scores -1 and so
    // beats every free one, and a taken point scores 100. Free points at distances 3 and 1.5 with
    // a taken one between them score 3, 100 and 1.5, which selects index 2.
    auto score = [&](const Ref<Node>& pointRef) -> float {
        Node* point = pointRef.get();
        if (!point) return 100.0f;  // a point that no longer exists cannot take anything
        if (point->childCount() == 0) return glm::distance(here, point->position());
        if (node()->parent() == point) return -1.0f;
        return 100.0f;
    };
    const auto& points = area->arrayOfPoints;
    float best = score(points[0]);
    // Starting at -1 when the first point is unusable makes a full area come out as -1, since
    // another 100 is not below 100. The strict comparison also lets the earlier of two equally
    // near points win.
    int result = best == 100.0f ? -1 : 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float s = score(points[i]);
        if (s < best) {
            result = static_cast<int>(i);
            best = s;
        }
    }
    return result;
}

void Interactable::DetectNearestGround(bool onGround) {
    Physics& physics = engine().physics();
    const Vec3 pos = node()->position();
    const Vec2 p(pos.x, pos.y);
    // InteractedWith() passes false because it has already made its own overlap test with the
    // background check.
    if (onGround) {
        for (Collider2D* c : physics.overlapCircleAll(p, 0.1f)) {
            if (isGround(c)) {
                ChangeMySortingOrderAccordingToWorld();
                return;
            }
        }
    }

    Node* chosen = nullptr;
    float nearest = 100.0f;  // only grounds nearer than 100 units count
    for (const RaycastHit2D& hit : physics.raycastAll(p, Vec2(0.0f, -1.0f))) {
        if (!isGround(hit.collider)) continue;
        // Measured to the ground node's position, not to where the ray met the collider, because
        // that node's height is what the object will stand on. The nearest node therefore wins
        // even if another collider was hit first.
        const float d = glm::distance(pos, hit.collider->node()->position());
        if (d < nearest) {
            nearest = d;
            chosen = hit.collider->node();
        }
    }
    if (!chosen) {
        // Nothing to land on: stay here and take the depth of this height.
        ChangeMySortingOrderAccordingToWorld();
        return;
    }
    // The ground node marks the floor line: the object comes to stand on it with the bottom of
    // its picture, whatever its size, instead of sinking its lower half through the floor.
    // Measured as the object comes to rest: upright and at its own size (a held toy may still be
    // tilted or squashed by its reaction when it is let go).
    float below = PictureReach::of(node(), true).min.y;
    const float nowScaleY = node()->lossyScale().y;
    // The reach was measured at the present size, so it is scaled to the original one: an object
    // held at half size with its bottom at -0.3 stands with it at -0.6. originalScale is local and
    // lossyScale() is not, so the two compare only without a parent. The zero test prevents a
    // division by zero.
    if (nowScaleY != 0.0f && !node()->parent()) below *= originalScale.y / nowScaleY;
    // The reach is negative when the picture extends below the node, so subtracting it lifts the
    // node: a floor at -2 and a reach of -0.6 give -1.4.
    const float standY = chosen->position().y - below;
    // Depth and size depend on the height, so they are refreshed after the fall; done earlier,
    // they would match the height it fell from.
    tweens().moveAxis(node(), 1, standY, 0.5f).onComplete([this] { ChangeMySortingOrderAccordingToWorld(); });
}

// ---------------------------------------------------------------------------------------------

int KeptLookNumber(int number, std::size_t count) {
    // The sign is tested before the cast, which would turn a negative number into a huge count.
    // With three variants, 2 stays 2 and 3 becomes -1.
    return number >= 0 && static_cast<std::size_t>(number) < count ? number : -1;
}

// An empty result means the number is acceptable. For "dress", 7 and 4 variants it reads "dress 7
// is not one of its 4".
std::string LookNumberMisfit(const char* what, int number, std::size_t count) {
    if (number == -1 || KeptLookNumber(number, count) == number) return {};
    return std::string(what) + " " + std::to_string(number) + " is not one of its " + std::to_string(count);
}

// A plain object has no look to show, so it accepts kNoLook alone; a single number other than -1
// is enough for a misfit.
std::string Interactable::savedLookMisfit(const SavedLook& look) const {
    return look == kNoLook ? std::string() : std::string("it wears and shows nothing");
}

// The strings are the names under which members are registered, separate from the C++ names.
// Values given to originalScale, originalPosition, initParent, initSortingOrder or initAllowToDrag
// before awake() and start() run are replaced there, and boundsArea is too if an enabled renderer
// is found.
void Interactable::describe(Fields<Interactable>& f) {
    f.field("arrayOfAreasToCollideWith", &Interactable::arrayOfAreasToCollideWith);
    f.field("isAllowToDrag", &Interactable::isAllowToDrag);
    f.field("isCheckDownwards", &Interactable::isCheckDownwards);
    f.field("isAllowToChangeAnimation", &Interactable::isAllowToChangeAnimation);
    f.field("animationToTrigger", &Interactable::animationToTrigger);
    f.field("isAllowToResetAnimationOnTouch", &Interactable::isAllowToResetAnimationOnTouch);
    f.field("tappingSound", &Interactable::tappingSound);
    f.field("arrayOfObjectPlacedSounds", &Interactable::arrayOfObjectPlacedSounds);
    f.field("isLoopType", &Interactable::isLoopType);
    f.field("ClipVolume", &Interactable::ClipVolume);
    f.field("myAudioSource", &Interactable::myAudioSource);
    f.field("originalScale", &Interactable::originalScale);
    f.field("originalPosition", &Interactable::originalPosition);
    f.field("initParent", &Interactable::initParent);
    f.field("initSortingOrder", &Interactable::initSortingOrder);
    f.field("initAllowToDrag", &Interactable::initAllowToDrag);
    f.field("lastInteractedWithObject", &Interactable::lastInteractedWithObject);
    f.field("boundsArea", &Interactable::boundsArea);
    f.method("InteractedWith", &Interactable::InteractedWith);
    f.method("ResetMe", &Interactable::ResetMe);
    f.method("StartAction", &Interactable::StartAction);
    f.method("EndAction", &Interactable::EndAction);
    f.method("ChangeMySortingOrderAccordingToWorld", &Interactable::ChangeMySortingOrderAccordingToWorld);
    f.method("PlayLoopSound", &Interactable::PlayLoopSound);
    f.method("StopLoopSound", &Interactable::StopLoopSound);
}

PLAYSET_COMPONENT(Interactable)

}  // namespace playset
