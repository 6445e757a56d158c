#pragma once
#include "engine/content/Fields.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A broom: rubbing it over mud (nodes tagged "Mud") wipes the mud away, with dust flying.
class Sweepr : public Behaviour {
public:
    static constexpr float kStep = 0.03f;
    bool isAllow = false;
    void onTriggerEnter(Collider2D& other) override;
    void onTriggerStay(Collider2D& other) override;
    void onTriggerExit(Collider2D& other) override;
    static void describe(Fields<Sweepr>& f);
};

// Shears: while held and rubbed over the sheep's wool (nodes tagged "SheepPart"), the wool
// goes, with tufts flying.
class Trimmer : public Behaviour {
public:
    static constexpr float kStep = 0.03f;
    bool isAllow = false;
    void onPointerDown() override;
    void onPointerUp() override;
    void onTriggerEnter(Collider2D& other) override;
    void onTriggerStay(Collider2D& other) override;
    void onTriggerExit(Collider2D& other) override;
    static void describe(Fields<Trimmer>& f);
};

// A spray can: sprays while pressed.
class SprayParticle : public Behaviour {
public:
    Ref<ParticleSystem> spr;
    void onPointerDown() override;
    void onPointerUp() override;
    static void describe(Fields<SprayParticle>& f);
};

}  // namespace playset
