#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The handle of a jointed arm: dragging it moves the arm's target (IK_CCD), which a bone-chain
// solver bends the arm toward; with a focus point the handle turns to face it.
class HingeMachinesObjects : public Behaviour {
public:
    Vec3 offset{0.0f};
    Vec3 curScreenPoint{0.0f};
    Vec3 curPosition{0.0f};
    Ref<Node> IK_CCD;
    Ref<Node> focusPoint;

    void onPointerDown() override;
    void onPointerDrag() override;
    void onPointerUp() override;
    static void describe(Fields<HingeMachinesObjects>& f);
};

}  // namespace playset
