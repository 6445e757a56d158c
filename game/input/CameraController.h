#pragma once
#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Sideways pan of a scene wider than the screen, as if the scene were pulled under the finger.
// Never shows anything past the background's left and right edges.
class CameraController : public Behaviour {
public:
    static inline PerScene<Ref<CameraController>> instance;

    bool isTouchEnabled = true;
    Ref<Camera> myCamera;
    // The pan lock: whoever owns the current touch sets it; the last writer wins. Every scene
    // starts unlocked, whatever the last one left (a scene loaded mid-release, say).
    static inline PerScene<bool> stop{false};
    float minimum_CameraX = 0.0f;
    float maximum_CameraX = 0.0f;
    Vec3 TouchStartingPosition{0.0f};
    Vec3 currentTouchPosition{0.0f};
    Vec3 CameraStartingPostion{0.0f};
    Ref<Node> bgTransform;
    bool onTouchMove = false;
    int currentFingerID = 0;

    void OnTouchBegin(Vec3 mousePosition);
    void OnTouchMoved();
    void OnTouchEnded();
    void SetCameraRelatedSettings();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(Fields<CameraController>& f);

private:
    void FollowScreenSize();
    void KeepInLimits();
    int limitsWidth_ = 0, limitsHeight_ = 0;  // the screen the limits were computed for
    bool haveLimits_ = false;
};

}  // namespace playset
