#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace playset {

class Animator;

// A balloon that sways to a random angle on one side, then the other, for ever.
class BallonRandomRotation : public Behaviour {
public:
    static constexpr float kSwingSeconds = 1.0f;
    void start() override;
    static void describe(Fields<BallonRandomRotation>&) {}

private:
    void swing(bool positive);
};

// Blinks the node's pictures off and on, each wait a random fraction of a second.
class BlinkEffect : public Behaviour {
public:
    float time = 0.0f;
    void onEnable() override;
    Routine Blink();
    static void describe(Fields<BlinkEffect>& f);

private:
    void setAlpha(float alpha);
};

// Travels once to a world point, `time` seconds after the scene starts, with its sound running.
class LoopRotation : public Behaviour {
public:
    static constexpr float kMoveSeconds = 5.0f;
    Vec3 cpimter{0.0f};
    float time = 0.0f;
    Ref<AudioSource> Req;
    void start() override;
    void StartMoving();
    static void describe(Fields<LoopRotation>& f);
};

// Rocks to 30 degrees and back, for ever.
class pinpongrotate : public Behaviour {
public:
    static constexpr float kAngle = 30.0f;
    static constexpr float kSeconds = 1.5f;
    void start() override;
    static void describe(Fields<pinpongrotate>&) {}
};

// Spins two full turns every six seconds, for ever (a windmill, a wheel).
class MoveToRandomPosition : public Behaviour {
public:
    static constexpr float kSeconds = 6.0f;
    void start() override;
    static void describe(Fields<MoveToRandomPosition>&) {}
};

// A place that starts its owner's animation 1.5 s after something arrives on it and stops it
// when it is empty again (a trampoline, a nest).
class Jumping : public Behaviour {
public:
    static constexpr float kDelaySeconds = 1.5f;
    bool chek1 = false;
    bool chek2 = false;
    void start() override;
    void update() override;
    void EnableJump();
    static void describe(Fields<Jumping>& f);

private:
    Animator* topAnimator() const;
};

}  // namespace playset
