/*
 * Idle motions and effects that run by themselves once their component starts. Rotations and the
 * one-way trip are handed to tweens, blinking is a coroutine that waits between two alpha changes,
 * and the animation trigger compares its child count with two flags every frame.
 */
#include "game/activities/AmbientMotion.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"

namespace playset {

namespace {
Vec3 swayAngle(float degrees) { return Vec3(0.0f, 0.0f, degrees); }
}  // namespace

// --- BallonRandomRotation --------------------------------------------------------------------------

void BallonRandomRotation::start() { swing(true); }

// Completion starts the next swing with the opposite sign and a new angle: a draw of 30 turns to
// +30 degrees, then a draw of 10 to -10.
void BallonRandomRotation::swing(bool positive) {
    const float angle = engine().random().Range(2.0f, 46.0f);
    tweens()
        .rotate(node(), swayAngle(positive ? angle : -angle), kSwingSeconds)
        .setEase(Ease::Linear)
        .onComplete([this, positive] { swing(!positive); });
}

PLAYSET_COMPONENT(BallonRandomRotation)

// --- BlinkEffect -----------------------------------------------------------------------------------

void BlinkEffect::onEnable() { startRoutine(Blink()); }

// Replaces the whole colour, so a tint set on either kind of picture becomes white.
void BlinkEffect::setAlpha(float alpha) {
    if (auto* mesh = getComponent<SkinnedSpriteMesh>()) mesh->color = Color(1.0f, 1.0f, 1.0f, alpha);
    if (auto* picture = getComponent<SpriteRenderer>()) picture->color = Color(1.0f, 1.0f, 1.0f, alpha);
}

// `time` is redrawn before each wait, so a value loaded from the scene never sets the rhythm.
Routine BlinkEffect::Blink() {
    for (;;) {
        setAlpha(0.0f);
        time = engine().random().Range(0.0f, 1.0f);
        co_await wait(time);
        setAlpha(1.0f);
        time = engine().random().Range(0.0f, 1.0f);
        co_await wait(time);
    }
}

void BlinkEffect::describe(Fields<BlinkEffect>& f) { f.field("time", &BlinkEffect::time); }

PLAYSET_COMPONENT(BlinkEffect)

// --- LoopRotation ----------------------------------------------------------------------------------

void LoopRotation::start() { invoke(&LoopRotation::StartMoving, time); }

void LoopRotation::StartMoving() {
    if (Req) Req->Play();
    tweens().move(node(), cpimter, kMoveSeconds).setEase(Ease::Linear).onComplete([this] {
        if (Req) Req->Stop();
    });
}

void LoopRotation::describe(Fields<LoopRotation>& f) {
    f.field("cpimter", &LoopRotation::cpimter);
    f.field("time", &LoopRotation::time);
    f.field("Req", &LoopRotation::Req);
    f.method("StartMoving", &LoopRotation::StartMoving);
}

PLAYSET_COMPONENT(LoopRotation)

// --- pinpongrotate ---------------------------------------------------------------------------------

void pinpongrotate::start() {
    tweens().rotate(node(), swayAngle(kAngle), kSeconds).setLoops(-1, LoopType::Yoyo);
}

PLAYSET_COMPONENT(pinpongrotate)

// --- MoveToRandomPosition --------------------------------------------------------------------------

void MoveToRandomPosition::start() {
    // 720 degrees in 6 s averages 120 degrees a second. FastBeyond360 keeps the full 720 instead
    // of the shortest way round, which would be no turn at all.
    tweens().rotate(node(), swayAngle(720.0f), kSeconds, RotateMode::FastBeyond360).setLoops(-1, LoopType::Restart);
}

PLAYSET_COMPONENT(MoveToRandomPosition)

// --- Jumping ---------------------------------------------------------------------------------------

void Jumping::start() { chek2 = true; }

Animator* Jumping::topAnimator() const {
    Node* top = node();
    while (top->parent()) top = top->parent();
    return top->getComponent<Animator>();
}

// The flags make each branch run once per change, not once per frame. An arrival sets chek1 and
// clears chek2, which arms the empty branch; leaving does the reverse. Since start() sets chek2, a
// place that begins empty leaves the animator alone.
void Jumping::update() {
    const bool hasChild = node()->childCount() > 0;
    if (hasChild && !chek1) {
        chek1 = true;
        chek2 = false;
        invoke(&Jumping::EnableJump, kDelaySeconds);
    } else if (!hasChild && !chek2) {
        chek1 = false;
        chek2 = true;
        if (auto* animator = topAnimator()) {
            animator->setEnabled(false);
            animator->Rebind();
        }
    }
}

// The animator is looked up again here because the owner may have changed during the delay.
void Jumping::EnableJump() {
    if (auto* animator = topAnimator()) animator->setEnabled(true);
}

void Jumping::describe(Fields<Jumping>& f) {
    f.field("chek1", &Jumping::chek1);
    f.field("chek2", &Jumping::chek2);
    f.method("EnableJump", &Jumping::EnableJump);
}

PLAYSET_COMPONENT(Jumping)

}  // namespace playset
