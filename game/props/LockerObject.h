#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

enum class lockerState { open = 0, close = 1 };
template <>
struct EnumNames<lockerState> {
    static constexpr std::pair<lockerState, const char*> values[] = {{lockerState::open, "open"},
                                                                     {lockerState::close, "close"}};
};

// Anything that opens, closes and holds objects in its inner areas: a fridge, a cupboard, an
// oven. While closed its contents cannot be dragged out and nothing can be dropped in. It either
// swings about its vertical axis (angle mode) or swaps a closed picture for an open one.
class LockerObject : public Behaviour {
public:
    lockerState currentState = lockerState::open;
    std::vector<Ref<Collider2D>> arrayOfAreaUnderConsidration;
    bool isToHideAlsoWhenClosed = false;
    bool isWorkingIndependently = true;
    bool isAngleBased = true;
    float rotationAngleY = 0.0f;
    float defaultRotationY = 0.0f;
    // Angle mode: busy while the door swings; touches meanwhile are ignored.
    bool stop = false;
    Ref<Node> OpenStateImage;
    Ref<Node> CloseStateImage;
    Bounds openStateBound;
    Bounds closeStateBound;
    bool isColliderBased = false;
    AudioClipRef openingSound;
    AudioClipRef closingSound;

    lockerState CurrentState() const { return currentState; }
    // Stores the state, then opens or closes to match it.
    void CurrentState(lockerState state);

    void OpenTheLocker();
    void CloseTheLocker();
    void LockObjects();
    void UnlockObjects();

    void OnTouchBegin(Vec3 screenPosition);
    void OnTouchEnded();

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;
    static void describe(Fields<LockerObject>& f);

private:
    void setContents(bool unlocked);
    void swingTo(float angleY, bool unlockWhenDone);
    bool angleTouchHits(const Vec2& world) const;
    Vec2 worldPoint(const Vec3& screen) const;
    bool subscribed_ = false;
    // Each swing bumps this; only the latest swing's completion acts, so a close that overtakes an
    // open can never be followed by the open's late unlock.
    unsigned swing_ = 0;
};

}  // namespace playset
