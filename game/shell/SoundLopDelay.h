#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Replays its node's sound every 5 seconds (a clock's tick-tock, a bird), for as long as the
// node is active; a longer clip is cut and started again.
class SoundLopDelay : public Behaviour {
public:
    static constexpr float kPeriod = 5.0f;

    Routine Repeat();

    void onEnable() override;
    static void describe(Fields<SoundLopDelay>&) {}
};

}  // namespace playset
