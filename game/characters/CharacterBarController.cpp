/*
 * Drives the character bar through two paths: the panel button, which toggles between OpenPanel
 * and ClosePanel, and the touch events of MainScript, which scroll the bar, shift its characters
 * or take in a dropped one. The flag stop joins the two: ClosePanel sets it at once and OpenPanel
 * clears it only when its slide has ended, so touches do nothing in between. start() must first
 * place the bar and then record the resting heights, because both slides aim at targets computed
 * from those. CameraController::stop is shared with the camera code and is held while the bar
 * slides or is dragged. What a character carries (hands, own PlacingObjectData, scale) is switched
 * here and switched back by CharacterManager::InteractedWith.
 */
#include "game/characters/CharacterBarController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "game/characters/AttacherObjects.h"
#include "game/characters/CharacterManager.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

namespace {

// Covers both plain sprites and skinned meshes, since a character may be drawn with either.
// start() uses it on the whole bar, and OnTouchEnded on a newly dropped character, which would
// otherwise keep the layer it was dragged on.
void putUnderBarOnLayer(Node* root, const char* layer) {
    for (auto* sr : root->getComponentsInChildren<SpriteRenderer>()) sr->sortingLayerName = layer;
    for (auto* sm : root->getComponentsInChildren<SkinnedSpriteMesh>()) sm->sortingLayerName = layer;
}

}  // namespace

void CharacterBarController::awake() { instance = this; }

void CharacterBarController::onDestroy() {
    // Clears the reference only while it still points here, so a bar that registered itself later
    // is not wiped by the end of an earlier one.
    if (instance == this) instance.reset();
}

void CharacterBarController::onEnable() {
    MainScript::OnMouseDown.subscribe(this, &CharacterBarController::OnTouchBegin);
    MainScript::OnMouseMoved.subscribe(this, &CharacterBarController::OnTouchMoved);
    MainScript::OnMouseEnded.subscribe(this, &CharacterBarController::OnTouchEnded);
}

// Must mirror onEnable line by line: a handler added there and not removed here would still be
// called on a disabled bar.
void CharacterBarController::onDisable() {
    MainScript::OnMouseDown.unsubscribe(this, &CharacterBarController::OnTouchBegin);
    MainScript::OnMouseMoved.unsubscribe(this, &CharacterBarController::OnTouchMoved);
    MainScript::OnMouseEnded.unsubscribe(this, &CharacterBarController::OnTouchEnded);
}

void CharacterBarController::start() {
    myCamera = engine().mainCamera();
    myBarRenderer = node()->getComponent<SpriteRenderer>();
    // The order matters: SetPanelRelatedSettings moves the bar to its hidden height, and
    // CalculatePositionsData then records that height as the one to return to. Swapped, the bar
    // would close to wherever the scene had it.
    SetPanelRelatedSettings();
    CalculatePositionsData();
    // Replaces the authored list with the direct children in child order. That order has to run
    // left to right, because OnTouchMoved treats neighbouring indexes as neighbouring places.
    if (isAutoGetStandingPoints) {
        arrayOfStandingPoints.clear();
        for (Node* c : node()->children()) arrayOfStandingPoints.emplace_back(c);
    }
    // Overwrites originalScale, which CharacterManager applies when a character is put into an
    // area, so it keeps its bar size there instead of its authored one.
    if (MakeScalingUpFactor_CharacterScale)
        for (std::size_t i = 0; i < arrayOfStandingPoints.size(); ++i)
            if (Node* c = characterAt(i))
                if (auto* cm = c->getComponent<CharacterManager>())
                    cm->originalScale = Vec3(CharacterScalingUpFactor, CharacterScalingUpFactor, 1.0f);
    if (characterPanelTransform) characterPanelButton = characterPanelTransform->getComponent<Button>();
    if (characterPanelButton && !listening_) {
        listening_ = true;
        // The listener holds a Ref and tests it on each click, so a click that comes after the bar
        // is gone does nothing.
        Ref<CharacterBarController> self(this);
        characterPanelButton->addListener([self] {
            if (self) self->PanelButtonFunction();
        });
    }
    putUnderBarOnLayer(node(), "Character_Layer");
    // Comes last because it needs the button, the recorded heights and the camera set above. The
    // bar therefore starts with a closing slide and is deactivated when that ends.
    ClosePanel();
}

// ---------------------------------------------------------------------------------------------
// Standing points

Node* CharacterBarController::pointAt(std::size_t i) const {
    // A negative int cast to std::size_t becomes a huge index and also yields null, so callers may
    // pass computed indexes without checking them first.
    return i < arrayOfStandingPoints.size() ? arrayOfStandingPoints[i].get() : nullptr;
}

Node* CharacterBarController::characterAt(std::size_t i) const {
    Node* p = pointAt(i);
    return p && p->childCount() > 0 ? p->child(0) : nullptr;
}

// Finds the nearest point whether it is occupied or not, which tells OnTouchMoved where the
// carried character wants to go. An empty slot in the list counts as 1e30 away, and on a tie the
// lower index wins. A null object or an empty list also gives 0, so 0 alone doesn't prove a point
// exists.
int CharacterBarController::FindTheNearestChildPoint(Node* objectDragged) const {
    if (!objectDragged || arrayOfStandingPoints.empty()) return 0;
    const Vec3 here = objectDragged->position();
    auto distanceTo = [&](std::size_t i) {
        Node* p = pointAt(i);
        return p ? glm::distance(here, p->position()) : 1e30f;
    };
    int result = 0;
    float best = distanceTo(0);
    for (std::size_t i = 1; i < arrayOfStandingPoints.size(); ++i) {
        const float d = distanceTo(i);
        if (d < best) {
            result = static_cast<int>(i);
            best = d;
        }
    }
    return result;
}

int CharacterBarController::FindTheNearestChild_WithoutParent(Node* objectDragged) const {
    if (!objectDragged || arrayOfStandingPoints.empty()) return 0;
    const Vec3 here = objectDragged->position();
    // Occupied or missing points score a flat 100, so a free point wins as long as it is nearer
    // than 100 units. Scores of 100, 2.5 and 1.0 give index 2; if all three are occupied, no score
    // is below the first 100 and the result stays 0.
    auto score = [&](std::size_t i) {
        Node* p = pointAt(i);
        if (!p || p->childCount() > 0) return 100.0f;
        return glm::distance(here, p->position());
    };
    int result = 0;
    float best = score(0);
    for (std::size_t i = 1; i < arrayOfStandingPoints.size(); ++i) {
        const float s = score(i);
        if (s < best) {
            result = static_cast<int>(i);
            best = s;
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Placement, opening and closing

void CharacterBarController::SetPanelRelatedSettings() {
    // Returning here leaves panelHeight and both scroll limits as they were, 0 at first, so a
    // later open would raise the bar by nothing.
    if (!myCamera || !myBarRenderer) {
        engine().log().error("CharacterBarController on " + node()->path() +
                             ": needs a main camera and a SpriteRenderer on its node");
        return;
    }
    const float o = myCamera->orthographicSize;
    const auto& screen = engine().screen();
    // Half the visible width in world units: the orthographic size is half the visible height, and
    // the screen's aspect ratio scales it.
    const float half = o * static_cast<float>(screen.width) / static_cast<float>(screen.height);
    const Bounds b = myBarRenderer->bounds();
    panelHeight = b.size.y;
    const Vec3 p = node()->position();
    // Puts the top edge of a bar centred on its node exactly maxHeightFromCenter below the camera.
    // The height is computed from the camera and not from the old one, so running this twice
    // doesn't make the bar drift.
    node()->setPosition(Vec3(p.x, myCamera->node()->position().y - MainScript::maxHeightFromCenter - 0.5f * b.size.y, p.z));
    const float x = node()->localPosition().x;
    const float w = b.size.x;
    // The limits are the bar's local x at which one of its ends meets the edge of the view. With
    // half 10, x 0 and a bar 30 wide they are -5 and 5; a bar 12 wide gives 4 and -4, and a
    // minimum above the maximum means it is too narrow to scroll.
    minimum_CameraX = half + x - 0.5f * w;
    maximum_CameraX = x + 0.5f * w - half;
    if (isScrollingOff) {
        // Cleared before the nested call, so the method runs just one more time, now measuring the
        // resized bar.
        isScrollingOff = false;
        const Vec4 r = myBarRenderer->localRect();
        myBarRenderer->drawMode = DrawMode::Sliced;
        // Adding twice the minimum turns the width into that of the view. With half 10, x 0 and an
        // unscaled bar 30 wide, the minimum is -5 and the new width 30 - 10 = 20; the second pass
        // then gets 0 for both limits, which leaves nothing to scroll.
        myBarRenderer->size = Vec2(r.z - r.x + 2.0f * minimum_CameraX, r.w - r.y);
        SetPanelRelatedSettings();
    }
}

// Records the closed state, so it must run while the bar is hidden and the camera rests. Called
// with the panel open, it would make the raised positions the new closed ones.
void CharacterBarController::CalculatePositionsData() {
    myCamera = engine().mainCamera();
    originalPositionY = node()->localPosition().y;
    if (myCamera) cameraInitPositionY = myCamera->node()->position().y;
}

void CharacterBarController::ScaleUpCharacter() {
    for (std::size_t i = 0; i < arrayOfStandingPoints.size(); ++i) {
        Node* c = characterAt(i);
        if (!c) continue;
        tweens().scale(c, CharacterScalingUpFactor, 0.8f);
        // While in the bar a character can't act as a place for other objects and shows no hands.
        // CharacterManager::InteractedWith turns both back on when the character is put down
        // elsewhere.
        if (auto* own = c->getComponent<PlacingObjectData>()) own->setEnabled(false);
        if (auto* cm = c->getComponent<CharacterManager>())
            for (auto& hand : cm->arrayOfHands)
                if (Node* h = hand.get()) h->setActive(false);
    }
}

void CharacterBarController::ScaleDownCharacter() {
    for (std::size_t i = 0; i < arrayOfStandingPoints.size(); ++i)
        if (Node* c = characterAt(i)) tweens().scale(c, CharacterScalingDownFactor, 0.8f);
}

namespace {
// Every character standing on a point (one put beside another on a full bar too).
template <class F>
void forEachCharacterIn(const std::vector<Ref<Node>>& points, F&& f) {
    // Walks all children of a point, unlike characterAt, because a drop on a full bar goes to
    // point 0 and joins the character already there.
    for (auto& p : points)
        if (Node* point = p.get())
            for (Node* c : point->children())
                if (auto* cm = c->getComponent<CharacterManager>()) f(*cm);
}
}  // namespace

// Both targets derive from the recorded heights, so repeated opening never adds up. With the bar
// resting at -6, the camera at 0 and a panelHeight of 2, the bar goes to -4 and the camera to -2,
// which cuts the gap between them from 6 to 2.
void CharacterBarController::OpenPanel() {
    if (characterPanelButton) characterPanelButton->interactable = false;
    CameraController::stop = true;
    // ClosePanel deactivates the node at the end of its slide, so it has to be active again before
    // it can be seen rising.
    node()->setActive(true);
    ScaleUpCharacter();
    if (Node* button = characterPanelTransform.get())
        tweens().moveLocalAxis(button, 1, ButtonYPositionWithShowingPanel, 0.8f);
    tweens().moveLocalAxis(node(), 1, originalPositionY + panelHeight, 0.8f);
    if (!myCamera) return;
    // The camera's tween carries the completion work for the whole slide. Until then the button
    // can't be pressed, touches are ignored and no character may be dragged, so nothing is grabbed
    // while bar and view are moving.
    tweens().moveAxis(myCamera->node(), 1, cameraInitPositionY - panelHeight, 0.8f).onComplete([this] {
        CameraController::stop = false;
        stop = false;
        if (characterPanelButton) characterPanelButton->interactable = true;
        isCharacterPanelOpen = true;
        forEachCharacterIn(arrayOfStandingPoints, [](CharacterManager& cm) { cm.isAllowToDrag = true; });
    });
}

void CharacterBarController::ClosePanel() {
    if (characterPanelButton) characterPanelButton->interactable = false;
    CameraController::stop = true;
    // Set before the slide starts, so no new scroll or shift can begin on a bar that is already
    // leaving.
    stop = true;
    forEachCharacterIn(arrayOfStandingPoints, [](CharacterManager& cm) { cm.isAllowToDrag = false; });
    for (auto* attacher : node()->getComponentsInChildren<AttacherObjects>(true)) attacher->ResetAttacherObject();
    ScaleDownCharacter();
    if (Node* button = characterPanelTransform.get())
        tweens().moveLocalAxis(button, 1, ButtonYPositionWithHiddenPanel, 0.8f);
    tweens().moveLocalAxis(node(), 1, originalPositionY, 0.8f);
    if (!myCamera) return;
    tweens().moveAxis(myCamera->node(), 1, cameraInitPositionY, 0.8f).onComplete([this] {
        CameraController::stop = false;
        // Waits for the end of the slide; deactivated any earlier, the bar would vanish instead of
        // sinking out of view.
        node()->setActive(false);
        if (characterPanelButton) characterPanelButton->interactable = true;
        isCharacterPanelOpen = false;
    });
}

void CharacterBarController::PanelButtonFunction() {
    // A carried character is offered to the bar before the panel toggles. This has to come first,
    // because OnTouchEnded releases CameraController::stop, which the slide then takes again.
    if (ItemMover::selectedItem) OnTouchEnded();
    if (stop) OpenPanel();
    else ClosePanel();
}

// ---------------------------------------------------------------------------------------------
// Touches

bool CharacterBarController::overBar(const Vec3& world) const {
    // Compares x and y only and counts the edges as inside, so the depth of a character or touch
    // doesn't matter.
    if (!myBarRenderer) return false;
    const Bounds b = myBarRenderer->bounds();
    const Vec3 lo = b.min(), hi = b.max();
    return world.x >= lo.x && world.x <= hi.x && world.y >= lo.y && world.y <= hi.y;
}

void CharacterBarController::OnTouchBegin(Vec3 mousePosition) {
    if (!myCamera) return;
    location = myCamera->screenToWorld(mousePosition);
    location.z = 0.0f;
    if (stop) return;
    if (!overBar(location)) return;
    CameraController::stop = true;
    // The drag start is kept in screen coordinates and the bar's start in local ones. Each move is
    // measured from these two, not from the previous event, so small errors don't pile up.
    const Vec3 p = engine().input().mousePosition();
    TouchStartingPosition = Vec3(p.x, p.y, 0.0f);
    PanelStartingPostion = node()->localPosition();
    onTouchMove = true;
}

void CharacterBarController::OnTouchMoved() {
    if (stop || !onTouchMove || !myCamera) return;
    const Vec3 pointer = engine().input().mousePosition();
    location = myCamera->screenToWorld(Vec3(pointer.x, pointer.y, 0.0f));
    location.z = 0.0f;

    // With an item in hand the bar never scrolls: the event either shifts characters or does
    // nothing.
    if (Node* item = ItemMover::selectedItem.get()) {
        if (item->tag != "Character" || !overBar(item->position())) return;
        // Room for the carried character: its neighbours move one point toward the free one.
        const int a = FindTheNearestChildPoint(item);
        int e = 0;
        for (std::size_t i = 0; i < arrayOfStandingPoints.size(); ++i)
            if (Node* p = pointAt(i); p && p->childCount() == 0) {
                e = static_cast<int>(i);
                break;
            }
        // Reparents first, then slides the character to local x 0 of its new point, so the list is
        // already right while the movement is still showing.
        auto shift = [&](int from, int to) {
            Node* src = pointAt(static_cast<std::size_t>(from));
            Node* dst = pointAt(static_cast<std::size_t>(to));
            if (!src || !dst || src->childCount() == 0) return;
            Node* c = src->child(0);
            c->setParent(dst);
            tweens().moveLocalAxis(c, 0, 0.0f, 0.25f);
        };
        // With the wanted point 1 and the free point 4, the calls are 1 to 2, 2 to 3 and 3 to 4,
        // which empties point 1. A point briefly holds two characters, and shift takes its first
        // child, so this relies on a newcomer being added behind the one already there. Once the
        // wanted point is itself the free one, nothing moves.
        if (e > a)
            for (int k = a; k <= e - 1; ++k) shift(k, k + 1);
        else if (e < a)
            for (int k = a; k >= e + 1; --k) shift(k, k - 1);
        return;
    }
    if (!overBar(location)) return;
    currentTouchPosition = Vec3(pointer.x, pointer.y, 0.0f);
    const Vec3 d = location - myCamera->screenToWorld(TouchStartingPosition);
    Vec3 local = node()->localPosition();
    // std::clamp requires its lower bound not to exceed the upper one, hence the min and max
    // around limits that can be reversed on a narrow bar. With limits -5 and 5, a drag of 7 from 0
    // stops at 5.
    local.x = std::clamp(PanelStartingPostion.x + d.x, std::min(minimum_CameraX, maximum_CameraX),
                         std::max(minimum_CameraX, maximum_CameraX));
    if (minimum_CameraX > maximum_CameraX) local.x = minimum_CameraX;  // nothing to scroll
    node()->setLocalPosition(local);
}

void CharacterBarController::OnTouchEnded() {
    // These two resets run for every release, even one that has nothing to do with the bar;
    // otherwise the camera would stay locked after a scroll.
    onTouchMove = false;
    CameraController::stop = false;
    Node* item = ItemMover::selectedItem.get();
    if (!item || item->tag != "Character" || !overBar(item->position())) return;
    ItemMover::selectedItem.reset();

    putUnderBarOnLayer(item, "Character_Layer");
    // Detached before the search, because a point that still had this character as its child would
    // count as occupied and could not be chosen again.
    item->setParent(nullptr);
    const int i = FindTheNearestChild_WithoutParent(item);
    if (Node* point = pointAt(static_cast<std::size_t>(i))) item->setParent(point);
    // Position and scale are local, so they are set after the new parent: zero then means exactly
    // on the standing point.
    item->setLocalPosition(Vec3(0.0f));
    item->setLocalScale(Vec3(CharacterScalingUpFactor, CharacterScalingUpFactor, 1.0f));
    if (auto* anim = item->getComponent<Animator>()) {
        auto names = anim->clipNames();
        if (!names.empty()) anim->Play(names.front());
    }
    auto* cm = item->getComponent<CharacterManager>();
    if (cm) {
        cm->StopLoopSound();
        // An object held in a hand is silenced and reset before the hand is hidden, so its loop
        // sound doesn't go on from something no longer visible.
        for (auto& hand : cm->arrayOfHands) {
            Node* h = hand.get();
            if (!h) continue;
            Node* grip = h->child(0);
            if (grip && grip->childCount() > 0)
                if (auto* held = grip->child(0)->getComponent<Interactable>()) {
                    held->StopLoopSound();
                    held->ResetMe();
                }
            h->setActive(false);
        }
    }
    if (auto* own = item->getComponent<PlacingObjectData>()) own->setEnabled(false);
    // The item mover's release never runs for a character taken here, so the places it carries
    // get their colliders back now; otherwise they could never be found again.
    for (auto* area : item->getComponentsInChildren<PlacingObjectData>(true))
        if (area->myCollider2D) area->myCollider2D->setEnabled(true);
}

// The strings are the names under which the members are registered, so renaming one changes what
// it is looked up by. The camera, the button and listening_ are left out; start() sets them up
// itself.
void CharacterBarController::describe(Fields<CharacterBarController>& f) {
    f.field("isScrollingOff", &CharacterBarController::isScrollingOff);
    f.field("isCharacterPanelOpen", &CharacterBarController::isCharacterPanelOpen);
    f.field("isAutoGetStandingPoints", &CharacterBarController::isAutoGetStandingPoints);
    f.field("arrayOfStandingPoints", &CharacterBarController::arrayOfStandingPoints);
    f.field("CharacterScalingUpFactor", &CharacterBarController::CharacterScalingUpFactor);
    f.field("CharacterScalingDownFactor", &CharacterBarController::CharacterScalingDownFactor);
    f.field("MakeScalingUpFactor_CharacterScale", &CharacterBarController::MakeScalingUpFactor_CharacterScale);
    f.field("characterPanelTransform", &CharacterBarController::characterPanelTransform);
    f.field("ButtonYPositionWithHiddenPanel", &CharacterBarController::ButtonYPositionWithHiddenPanel);
    f.field("ButtonYPositionWithShowingPanel", &CharacterBarController::ButtonYPositionWithShowingPanel);
    f.field("myBarRenderer", &CharacterBarController::myBarRenderer);
    f.field("stop", &CharacterBarController::stop);
    f.field("location", &CharacterBarController::location);
    f.field("onTouchMove", &CharacterBarController::onTouchMove);
    f.field("panelHeight", &CharacterBarController::panelHeight);
    f.field("originalPositionY", &CharacterBarController::originalPositionY);
    f.field("cameraInitPositionY", &CharacterBarController::cameraInitPositionY);
    f.field("minimum_CameraX", &CharacterBarController::minimum_CameraX);
    f.field("maximum_CameraX", &CharacterBarController::maximum_CameraX);
    f.field("TouchStartingPosition", &CharacterBarController::TouchStartingPosition);
    f.field("currentTouchPosition", &CharacterBarController::currentTouchPosition);
    f.field("PanelStartingPostion", &CharacterBarController::PanelStartingPostion);
    f.method("PanelButtonFunction", &CharacterBarController::PanelButtonFunction);
    f.method("OpenPanel", &CharacterBarController::OpenPanel);
    f.method("ClosePanel", &CharacterBarController::ClosePanel);
}

PLAYSET_COMPONENT(CharacterBarController)

}  // namespace playset
