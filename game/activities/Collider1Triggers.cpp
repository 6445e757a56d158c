// The contact stations of Collider1: what happens when another collider begins to touch the
// station's trigger. Presses are in Collider1.cpp.
#include <algorithm>
#include <cstddef>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Colliders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/activities/Collider1.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"
#include "game/props/ObjectGenerator.h"

namespace playset {

namespace {
constexpr float kPullSeconds = 0.5f;
constexpr float kFadeStepSeconds = 0.4f;
// At 0.05 every 0.4 s, mud rising from alpha 0 to 1 takes about 20 steps or 8 s, and water rising
// to 0.4 about 8 steps or 3.2 s.
constexpr float kFadeStep = 0.05f;
constexpr float kMudFull = 1.0f;
constexpr float kWaterFull = 0.4f;

Vec3 tipAngle(float degrees) { return Vec3(0.0f, 0.0f, degrees); }

// Taken out of the finger, the visitor never gets the item mover's settling: it leaves the drag
// layer here, or it would stay drawn over everything.
void backToTheWorld(Node* visitor) {
    if (visitor) ChangeNodeSortingOrderByHeight(visitor);
}

// The stream is on the first child of the can's first child; null at either level gives null, so
// callers test the result.
ParticleSystem* waterStream(Node* can) {
    Node* spout = can ? can->child(0) : nullptr;
    Node* stream = spout ? spout->child(0) : nullptr;
    return stream ? stream->getComponent<ParticleSystem>() : nullptr;
}
}  // namespace

// Sorts a contact by the station's own name first, then by the visitor's name or tag. For mud and
// water, isAllow marks a finished treatment, and while it is set another visit starts nothing.
void Collider1::onTriggerEnter(Collider2D& other) {
    Node* visitor = other.node();
    const std::string& own = node()->name;
    if (own == "Mud" && visitor->name == "Rambhi" && !isAllow) mudBath(visitor);
    else if (own == "WaterLayer" && visitor->name == "WaterSupply" && !isAllow) watering(visitor);
    else if (own == "Destroyer" && visitor->tag == "Fruit") {
        engine().destroy(visitor);
        playAudio();
    }
    // A fruit in the child's finger is not falling: waking it would settle it out of the hand.
    else if (own == "Waker" && visitor->tag == "Fruit" && ItemMover::selectedItem.get() != visitor) wakeFruit(visitor);
    else if (own == "ToppingChanger" && visitor->tag == "TopChange") changeTopping(visitor);
}

// --- mud bath and watering -----------------------------------------------------------------------

void Collider1::mudBath(Node* other) {
    // The finger lets go before the tween starts, so that the tween alone moves the visitor.
    ItemMover::selectedItem.reset();
    backToTheWorld(other);
    // Both boxes stay off until finishBath, so the two cannot begin a new contact during the bath.
    setOwnBox(false);
    setBoxEnabled(other, false);
    const Vec3 own = node()->position();
    Ref<Node> pig(other);
    tweens().move(other, Vec3(own.x, own.y, 0.0f), kPullSeconds).onComplete([this, pig] {
        if (!pig) return;
        // Sorted a second time because the move has changed the height that the order depends on.
        backToTheWorld(pig.get());
        if (auto* animator = pig->getComponent<Animator>()) {
            animator->setEnabled(true);
            animator->Play("rambhaa");
        }
        startRoutine(ChangeColor(Ref<Node>(node()), pig));
    });
}

void Collider1::watering(Node* other) {
    ItemMover::selectedItem.reset();
    backToTheWorld(other);
    setOwnBox(false);
    setBoxEnabled(other, false);
    const Vec3 own = node()->position();
    Ref<Node> can(other);
    // The can stops beside the layer: for a station at (1, 2) it ends at (3.5, 3), turns upright
    // to 0 degrees and pours until finishWatering tips it back to -60.
    tweens().move(other, Vec3(own.x + 2.5f, own.y + 1.0f, 0.0f), kPullSeconds).onComplete([this, can] {
        if (!can) return;
        backToTheWorld(can.get());
        playAudio();
        tweens().rotate(can.get(), tipAngle(0.0f), kPullSeconds);
        if (auto* stream = waterStream(can.get())) stream->Play();
        startRoutine(ChangeColor(Ref<Node>(node()), can));
    });
}

Routine Collider1::ChangeColor(Ref<Node> temp, Ref<Node> other) {
    // The station's name picks both the target alpha and the finishing step, so one routine serves
    // mud and water.
    const bool mud = temp && temp->name == "Mud";
    const float full = mud ? kMudFull : kWaterFull;
    for (;;) {
        co_await wait(kFadeStepSeconds);
        auto* picture = temp ? temp->getComponent<SpriteRenderer>() : nullptr;
        if (!picture) co_return;
        const float alpha = picture->color.a;
        // Tested before each step, so the step that reaches full is followed by one more 0.4 s
        // wait before the finish.
        if (alpha < full) {
            picture->color = Color(1.0f, 1.0f, 1.0f, alpha + kFadeStep);
            continue;
        }
        if (mud) finishBath(other.get());
        else finishWatering(other.get());
        co_return;
    }
}

void Collider1::finishBath(Node* other) {
    isAllow = true;
    setOwnBox(true);
    setBoxEnabled(other, true);
    if (auto* animator = other ? other->getComponent<Animator>() : nullptr) {
        animator->Play("New State");
        animator->setEnabled(false);
    }
    // RequiredNode's box waits for this moment; no earlier step of the bath switches it on.
    setBoxEnabled(RequiredNode.get(), true);
}

void Collider1::finishWatering(Node* other) {
    if (RequiredAudios) RequiredAudios->Stop();
    isAllow = true;
    setOwnBox(true);
    setBoxEnabled(other, true);
    if (auto* stream = waterStream(other)) stream->Stop();
    setBoxEnabled(RequiredNode.get(), true);
    if (other) tweens().rotate(other, tipAngle(-60.0f), kPullSeconds);
}

// --- fruit waker ---------------------------------------------------------------------------------

void Collider1::wakeFruit(Node* other) {
    auto* fruit = other->getComponent<Interactable>();
    if (fruit) fruit->isAllowToDrag = true;
    // Looked up by the base type, so fruit with a collider other than a box is handled too.
    if (auto* box = other->getComponent<Collider2D>()) box->isTrigger = true;
    // The body goes before the fruit is settled, so that physics does not keep pulling it down
    // afterwards.
    if (auto* body = other->getComponent<Rigidbody2D>()) engine().destroy(body);
    if (fruit) fruit->DetectNearestGround(false);
    playAudio();  // the mat's soft bump, where there is one
}

// --- topping changer -----------------------------------------------------------------------------

void Collider1::changeTopping(Node* other) {
    auto* mine = getComponent<SpriteRenderer>();
    auto* theirs = other->getComponent<SpriteRenderer>();
    if (mine && theirs) {
        // RequiredSprite is the holding place for the swap and afterwards equals the sprite this
        // station shows.
        RequiredSprite = theirs->sprite;
        theirs->sprite = mine->sprite;
        mine->sprite = RequiredSprite;
    }
    CallingtoReplace(other);
}

void Collider1::CallingtoReplace(Node* other) {
    auto* dispenser = other ? other->getComponent<ObjectGenerator>() : nullptr;
    if (!dispenser) return;
    auto& theirs = dispenser->arrayOfObjectsHolding;
    // Only as many entries as both lists hold: a short list exchanges what it has.
    std::size_t n = DummyListedSprite.size();
    n = std::min({n, theirs.size(), RequiredListedSprite.size()});
    // The dispenser's entries are saved first because the second loop overwrites them. With 4
    // holding slots, 3 dispenser entries and 5 of this station's own, the first three change
    // places and the rest stay; a second visit by the same dispenser swaps them back.
    for (std::size_t i = 0; i < n; ++i) DummyListedSprite[i] = theirs[i];
    for (std::size_t i = 0; i < n; ++i) theirs[i] = RequiredListedSprite[i];
    for (std::size_t i = 0; i < n; ++i) RequiredListedSprite[i] = DummyListedSprite[i];
}

}  // namespace playset
