#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A held tool that sprays: while the child holds it (a shower head), its first child node (the
// spray effect) is shown and the "Shower" node's sound plays.
class ForParticles : public Behaviour {
public:
    void OnSteamerUsed();   // picked up
    void OnSteamerUsed1();  // let go

    void onEnable() override;
    void onDisable() override;
    static void describe(Fields<ForParticles>&) {}
};

// The fire extinguisher: the same spray, its sound the scene's shared loop (Soundss.sound1).
class ForFireExtiguisherParticles : public Behaviour {
public:
    void OnSteamerUsed();
    void OnSteamerUsed1();

    void onEnable() override;
    void onDisable() override;
    static void describe(Fields<ForFireExtiguisherParticles>&) {}
};

}  // namespace playset
