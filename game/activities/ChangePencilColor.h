#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A colouring pencil: while a finger holds it, every part of the sheep it touches takes its colour.
class ChangePencilColor : public Behaviour {
public:
    Color PencilColor{1.0f};
    bool isAllow = false;
    // Optional: played as a part takes the colour.
    Ref<AudioSource> colourSound;

    void onPointerDown() override;
    void onPointerUp() override;
    void onTriggerEnter(Collider2D& other) override;
    static void describe(Fields<ChangePencilColor>& f);
};

}  // namespace playset
