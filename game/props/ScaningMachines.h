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

// The trapdoor: what is placed on it becomes a solid body and falls under gravity, for good.
class ScaningMAchine3 : public PlacedObjectMachine<ScaningMAchine3> {
public:
    void StartMachine(Node* parentPoint);
    static void describe(Fields<ScaningMAchine3>&) {}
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
