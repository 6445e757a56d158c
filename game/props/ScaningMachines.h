#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "game/props/PlacedObjectMachine.h"

namespace playset {

// The turntable: the point turns a quarter and stays turned, taking what lies on it along.
class ScaningMAchine : public PlacedObjectMachine<ScaningMAchine> {
public:
    void StartMachine(Node* parentPoint);
    static void describe(Fields<ScaningMAchine>&) {}
};

// The trapdoor: what is placed on it becomes a solid body and falls under gravity into the bin.
// A moment later it is handed back onto its own shelf spot (or a free spot of the same shelf),
// as it was before it fell, so no good is ever lost to a child.
class ScaningMAchine3 : public PlacedObjectMachine<ScaningMAchine3> {
public:
    // Time from the fall to the hand-back: long enough to watch it land in the bin.
    static constexpr float kHandBackSeconds = 4.0f;

    void StartMachine(Node* parentPoint);
    // Hands back at once whatever is still falling or lying in the bin; the saver calls it, so
    // a good is never stored mid-fall.
    void HandBackAll();
    static void describe(Fields<ScaningMAchine3>&) {}

private:
    struct Fallen {
        Ref<Node> object;
        bool wasTrigger = false;
        bool hadBody = false;
        float gravityScale = 0.0f;
    };
    std::vector<Fallen> fallen_;
    void handBack(const Fallen& f);
};

// The converter: swallows the object (it shrinks away), and gives it back at the outlet with one
// of its first four looks.
class ScaningMAchine4 : public PlacedObjectMachine<ScaningMAchine4> {
public:
    std::vector<SpriteRef> arrayOfPlantsTemplates;
    Ref<AudioSource> Req_Aduio;

    void StartMachine(Node* parentPoint);
    static void describe(Fields<ScaningMAchine4>& f);
};

// The emptier: the object's fill picture drops to nothing, and what its holder carried goes home.
class ScaningMAchine5 : public PlacedObjectMachine<ScaningMAchine5> {
public:
    void StartMachine(Node* parentPoint);
    static void describe(Fields<ScaningMAchine5>&) {}
};

}  // namespace playset
