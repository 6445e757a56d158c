#pragma once
#include "engine/scene/Behaviour.h"

namespace playset {

class Node;

// The three rides of the playground, each on a placing area: a child dropped onto one of its
// points goes up and slides down (Slide), goes up and walks down the stairs (Slide2), or makes
// one hop on the spot (Slide3), and can be carried again when the ride is over.
class SlideRide : public Behaviour {
public:
    void onEnable() override;
    void onDisable() override;
    virtual void OnSlide(Node* parent1) = 0;

protected:
    // Up two units, then the animation of the way down and back down to where the ride began.
    void climbAndComeDown(Node* parent1, const char* downAnimation);
    // The rider's animation state, when it has an animator.
    static void play(Node* rider, const char* state);
    void endRide(Node* rider);
};

class Slide : public SlideRide {
public:
    void OnSlide(Node* parent1) override;
    static void describe(Fields<Slide>&) {}
};

class Slide2 : public SlideRide {
public:
    void OnSlide(Node* parent1) override;
    static void describe(Fields<Slide2>&) {}
};

class Slide3 : public SlideRide {
public:
    void OnSlide(Node* parent1) override;
    static void describe(Fields<Slide3>&) {}
};

}  // namespace playset
