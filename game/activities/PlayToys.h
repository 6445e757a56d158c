#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A toy that starts working at one press and stops at the next (a spinning top, a music box).
class PlayingBall : public Behaviour {
public:
    Ref<Node> PerformActivityOnItems;
    Ref<Node> SoundToPlay;
    int i = 0;
    void onPointerDown() override;
    static void describe(Fields<PlayingBall>& f);
};

// A ball thrown with a flick: the push follows the finger's swipe and its speed.
class TestBallDrag : public Behaviour {
public:
    // A flick shorter than one physics step counts as one: a release in the very moment of the
    // press would otherwise divide by zero and fling the ball without bound.
    static constexpr float kShortestFlick = 0.02f;
    Vec2 startPos{0.0f};
    Vec2 endPos{0.0f};
    Vec2 direction{0.0f};
    float touchTimeStart = 0.0f;
    float touchTimefinish = 0.0f;
    float timeInterval = 0.0f;
    float throwForse = 0.3f;
    bool dragEnable = true;

    void onPointerDown() override;
    void onPointerUp() override;
    void onCollisionEnter(const Collision2D& collision) override;
    static void describe(Fields<TestBallDrag>& f);

private:
    Vec2 pointerWorld() const;
    bool pressed_ = false;
};

}  // namespace playset
