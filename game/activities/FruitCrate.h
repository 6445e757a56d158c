#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"

namespace playset {

class Node;
class StationProducts;

// A crate of fruit up on a shelf: a tap tips it, and one fruit tumbles out of it and falls,
// spinning, with a rigid body of its own, until something that wakes fruit (a "Waker" mat below)
// catches it. The kinds come out in turn. Each fruit is handed to the keeper of its kind, so the
// crate's fruit and the fruit machine's count together; the spot where it lands is cleared of
// any fruit still lying there first, so they never pile up.
class FruitCrate : public Behaviour {
public:
    // One template per kind of fruit, and the keeper of that kind at the same index.
    std::vector<Ref<Node>> arrayOfFruitTemplates;
    std::vector<Ref<StationProducts>> arrayOfKeepers;
    // Where a fruit tumbles out (world position of the node), and where it comes to rest.
    Ref<Node> spout;
    Ref<Node> landing;
    float landingReach = 0.8f;  // world units around `landing` that a new fruit clears
    float tipAngle = -24.0f;    // degrees the crate leans when tapped
    float gravityScale = 0.7f;  // a soft fall a child can follow with the eyes
    Vec2 popVelocity{0.0f, 1.6f};
    Ref<AudioSource> tipAudio;  // its own source: the fruit it clears away has a sound too
    int next = 0;  // the kind that comes out next

    void onPointerDown() override;
    static void describe(Fields<FruitCrate>& f);

private:
    void tumbleOut();
    void setOwnBox(bool enabled);
};

}  // namespace playset
