/*
 * Gives two toys their answer to touch. PlayingBall switches an animation and a sound on and off
 * with alternate presses. TestBallDrag notes the point and time of the press, holds the camera
 * controller disabled while the finger is down, and on release turns the swipe into a force on its
 * rigid body.
 */
#include "game/activities/PlayToys.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "game/input/CameraController.h"

namespace playset {

// --- PlayingBall -----------------------------------------------------------------------------------

void PlayingBall::onPointerDown() {
    if (!PerformActivityOnItems || node()->name != PerformActivityOnItems->name) return;
    ++i;
    auto* animator = PerformActivityOnItems->getComponent<Animator>();
    auto* sound = SoundToPlay ? SoundToPlay->getComponent<AudioSource>() : nullptr;
    // The first press takes i from 0 to 1 and starts the toy; the second makes it 2, which falls
    // through to the stop and puts i back to 0.
    if (i < 2) {
        if (animator) animator->Play("Working");
        if (sound) sound->Play();
        return;
    }
    i = 0;
    if (animator) animator->Play("Default");
    if (sound) sound->Stop();
}

void PlayingBall::describe(Fields<PlayingBall>& f) {
    f.field("PerformActivityOnItems", &PlayingBall::PerformActivityOnItems);
    f.field("SoundToPlay", &PlayingBall::SoundToPlay);
    f.field("i", &PlayingBall::i);
}

PLAYSET_COMPONENT(PlayingBall)

// --- TestBallDrag ----------------------------------------------------------------------------------

Vec2 TestBallDrag::pointerWorld() const {
    Camera* camera = engine().mainCamera();
    const Vec3 screen = engine().input().mousePosition();
    // Without a main camera the raw screen coordinates are used as they are.
    const Vec3 world = camera ? camera->screenToWorld(screen) : screen;
    return Vec2(world.x, world.y);
}

void TestBallDrag::onPointerDown() {
    if (!dragEnable) return;
    pressed_ = true;
    if (Node* hint = engine().find("CLICKFORBALL")) hint->setActive(false);
    startPos = pointerWorld();
    touchTimeStart = static_cast<float>(engine().time().time());
    CameraController::stop = false;
    if (CameraController::instance) CameraController::instance->setEnabled(false);
}

void TestBallDrag::onPointerUp() {
    // pressed_ pairs each release with a press that was accepted, so a stray release cannot throw
    // the ball from old values.
    if (!dragEnable || !pressed_) return;
    pressed_ = false;
    endPos = pointerWorld();
    touchTimefinish = static_cast<float>(engine().time().time());
    // The pan is free again once the ball has left the finger.
    CameraController::stop = false;
    if (CameraController::instance) CameraController::instance->setEnabled(true);
    timeInterval = touchTimefinish - touchTimeStart;
    // This points from the end of the swipe back to its start, which is why the force below
    // negates it.
    direction = startPos - endPos;
    // A swipe of 1 unit to the right in 0.1 s, with throwForse at 0.3, gives 1 / 0.1 * 0.3 = 3 to
    // the right. In 0 s the interval is raised to 0.02, and the same swipe gives 15.
    const float interval = timeInterval > kShortestFlick ? timeInterval : kShortestFlick;
    if (auto* body = getComponent<Rigidbody2D>()) body->AddForce(-direction / interval * throwForse);
}

void TestBallDrag::onCollisionEnter(const Collision2D&) {
    Node* bounce = engine().find("bouncing-ball");
    auto* sound = bounce ? bounce->getComponent<AudioSource>() : nullptr;
    // A bounce during the sound leaves it running, so quick bounces don't restart it.
    if (sound && !sound->isPlaying()) sound->Play();
}

void TestBallDrag::describe(Fields<TestBallDrag>& f) {
    f.field("startPos", &TestBallDrag::startPos);
    f.field("endPos", &TestBallDrag::endPos);
    f.field("direction", &TestBallDrag::direction);
    f.field("touchTimeStart", &TestBallDrag::touchTimeStart);
    f.field("touchTimefinish", &TestBallDrag::touchTimefinish);
    f.field("timeInterval", &TestBallDrag::timeInterval);
    f.field("throwForse", &TestBallDrag::throwForse);
    f.field("dragEnable", &TestBallDrag::dragEnable);
}

PLAYSET_COMPONENT(TestBallDrag)

}  // namespace playset
