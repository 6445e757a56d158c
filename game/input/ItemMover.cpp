#include "game/input/ItemMover.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "game/input/CameraController.h"
#include "game/input/MainScript.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PictureReach.h"
#include "game/interaction/PlacingObjectData.h"
#include "game/shell/SoundManager.h"

namespace playset {

namespace {

// Restarts an animator from its first clip (the controller's default state).
bool playFirstClip(Node* n) {
    auto* anim = n->getComponent<Animator>();
    if (!anim) return false;
    auto names = anim->clipNames();
    if (!names.empty()) anim->Play(names.front());
    return true;
}

// A pivot coordinate that keeps a picture reaching from rMin to rMax (around the pivot) inside
// [lo, hi]; a picture larger than the range is centred on it.
float keepInside(float v, float lo, float hi, float rMin, float rMax) {
    const float a = lo - rMin, b = hi - rMax;
    if (a > b) return (a + b) * 0.5f;
    return std::clamp(v, a, b);
}

// The background's left and right edges, when the scene has a background picture.
bool backgroundSpan(float& left, float& right) {
    if (!MainScript::instance || !MainScript::instance->bgTransform) return false;
    auto* sr = MainScript::instance->bgTransform->getComponent<SpriteRenderer>();
    if (!sr || !sr->sprite) return false;
    const Bounds b = sr->bounds();
    left = b.min().x;
    right = b.max().x;
    return true;
}

void setAreaCollidersEnabled(Node* root, bool enabled) {
    for (auto* area : root->getComponentsInChildren<PlacingObjectData>(true))
        if (area->myCollider2D) area->myCollider2D->setEnabled(enabled);
}

}  // namespace

void ItemMover::awake() { instance = this; }

void ItemMover::onDestroy() {
    if (instance == this) instance.reset();
}

void ItemMover::onEnable() {
    MainScript::OnMouseDown.subscribe(this, &ItemMover::OnTouchBegin);
    MainScript::OnMouseMoved.subscribe(this, &ItemMover::OnTouchMoved);
    MainScript::OnMouseEnded.subscribe(this, &ItemMover::OnTouchEnded);
}

void ItemMover::onDisable() {
    MainScript::OnMouseDown.unsubscribe(this, &ItemMover::OnTouchBegin);
    MainScript::OnMouseMoved.unsubscribe(this, &ItemMover::OnTouchMoved);
    MainScript::OnMouseEnded.unsubscribe(this, &ItemMover::OnTouchEnded);
}

void ItemMover::start() {
    myCamera = engine().mainCamera();
    screenMaxHeight = MainScript::maxHeightFromCenter;
}

void ItemMover::OnTouchBegin(Vec3 mosPos) {
    if (!myCamera) return;
    location = myCamera->screenToWorld(mosPos);
    location.z = 0.0f;
    if (stop) return;

    auto hits = engine().physics().overlapCircleAll(Vec2(location.x, location.y), 0.1f, interactableLayer);
    if (hits.empty()) return;

    // Topmost draggable wins; on equal orders the earlier collider of the query keeps it.
    int best = -100;
    Collider2D* chosen = nullptr;
    Interactable* it = nullptr;
    for (Collider2D* c : hits) {
        auto* candidate = c->node()->getComponent<Interactable>();
        if (!candidate || !candidate->isAllowToDrag) continue;
        const int order = candidate->GetHighestSortingOrder();
        if (order > best) {
            best = order;
            chosen = c;
            it = candidate;
        }
    }
    if (!chosen) return;

    if (it->tappingSound && SoundManager::instance) SoundManager::instance->PlayEffect(it->tappingSound);

    CameraController::stop = true;
    stop = true;

    Node* item = chosen->node();
    selectedItem = item;
    item->setParent(nullptr);
    item->setLocalScale(it->originalScale);
    item->setLocalRotation(it->originalRotation);
    currentScale = it->originalScale.x;
    previousPosition = item->position();
    heldZ_ = item->position().z;

    it->OnTouchDown.raise();
    if (item->isDestroyed()) return;  // a listener removed it: nothing left to carry

    for (auto* sr : item->getComponentsInChildren<SpriteRenderer>()) sr->sortingLayerName = "Drag_Layer";
    for (auto* sm : item->getComponentsInChildren<SkinnedSpriteMesh>()) sm->sortingLayerName = "Drag_Layer";

    const Vec3 p = engine().input().mousePosition();
    offset = item->position() - myCamera->screenToWorld(Vec3(p.x, p.y, 0.0f));

    // An area carried along with the object must not be found while it moves, nor by its own drop.
    setAreaCollidersEnabled(item, false);

    if (it->isAllowToChangeAnimation) playFirstClip(item);
    it->StopLoopSound();

    // Leaving the last area: it restarts its animation and stops its loop.
    if (Node* last = it->lastInteractedWithObject.get()) {
        if (playFirstClip(last)) {
            if (auto* lastIt = last->getComponent<Interactable>()) lastIt->isAllowToChangeAnimation = true;
            if (auto* lastArea = last->getComponent<PlacingObjectData>()) lastArea->StopLoopSound();
            it->lastInteractedWithObject.reset();
        }
    }
}

void ItemMover::OnTouchMoved() {
    Node* item = selectedItem.get();
    if (!item || !myCamera) return;
    const Vec3 p = engine().input().mousePosition();
    curScreenPoint = Vec3(p.x, p.y, 0.0f);
    curPosition = myCamera->screenToWorld(curScreenPoint) + offset;
    // The whole picture stays on the background, not just the pivot: a toy let go at the bottom
    // edge or at the end of the hall stays in full view and within reach of a finger.
    const PictureReach reach = PictureReach::of(item);
    const float camY = myCamera->node()->position().y;
    curPosition.y = keepInside(curPosition.y, camY - screenMaxHeight, camY + screenMaxHeight, reach.min.y, reach.max.y);
    float left = 0.0f, right = 0.0f;
    if (backgroundSpan(left, right)) curPosition.x = keepInside(curPosition.x, left, right, reach.min.x, reach.max.x);
    curPosition.z = heldZ_;
    item->setPosition(curPosition);
    if (!useScalingEffect) ChangeMyScaleAccordingToWorld(item);
}

void ItemMover::OnTouchEnded() { startRoutine(x()); }

Routine ItemMover::x() {
    co_await wait(0.05f);
    if (Node* item = selectedItem.get()) {
        selectedItem.reset();
        Ref<Node> held(item);
        if (auto* it = item->getComponent<Interactable>()) {
            Ref<Interactable> ref(it);
            it->OnTouchEnded.raise();
            if (ref) ref->InteractedWith();
        }
        if (held) setAreaCollidersEnabled(held.get(), true);
    }
    CameraController::stop = false;
    stop = false;
}

void ItemMover::ChangeMyScaleAccordingToWorld(Node* objectToScale) {
    if (useScalingEffect || !objectToScale) return;
    const float y = objectToScale->position().y;
    // TopYLimit cancels out; kept because scenes author it.
    float t = (TopYLimit + y - TopYLimit) / BottomYLimit;
    t = std::clamp(t, 0.0f, 1.0f);
    const float s = currentScale + (maxScaling - currentScale) * t;
    objectToScale->setLocalScale(Vec3(s));
}

void ItemMover::describe(Fields<ItemMover>& f) {
    f.field("interactableLayer", &ItemMover::interactableLayer);
    f.field("TopYLimit", &ItemMover::TopYLimit);
    f.field("BottomYLimit", &ItemMover::BottomYLimit);
    f.field("useScalingEffect", &ItemMover::useScalingEffect);
    f.field("minScaling", &ItemMover::minScaling);
    f.field("maxScaling", &ItemMover::maxScaling);
    f.field("myCamera", &ItemMover::myCamera);
    f.field("location", &ItemMover::location);
    f.field("stop", &ItemMover::stop);
    f.field("offset", &ItemMover::offset);
    f.field("curScreenPoint", &ItemMover::curScreenPoint);
    f.field("curPosition", &ItemMover::curPosition);
    f.field("screenMaxHeight", &ItemMover::screenMaxHeight);
    f.field("currentScale", &ItemMover::currentScale);
}

PLAYSET_COMPONENT(ItemMover)

}  // namespace playset
