#pragma once
#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The scene's one drag controller: picks the topmost draggable object under a beginning touch,
// carries it with the finger and hands it to its InteractedWith() shortly after the touch ends.
class ItemMover : public Behaviour {
public:
    static inline PerScene<Ref<ItemMover>> instance;

    // Bit mask over collision layers (bit n = layer n); must include "InteractableObject".
    int interactableLayer = 1 << 8;
    float TopYLimit = 0.0f;
    float BottomYLimit = -2.0f;
    // The height scaling runs only while this is false.
    bool useScalingEffect = true;
    float minScaling = 0.4f;
    float maxScaling = 1.0f;
    Ref<Camera> myCamera;
    Vec3 location{0.0f};
    // The object being carried; the character bar clears it to take a character over. It
    // belongs to the scene: a release that a scene load cut short leaves nothing carried.
    static inline PerScene<Ref<Node>> selectedItem;
    // Where the last picked object was when it was picked (read it as ItemMover::previousPosition->x).
    static inline PerEngine<Vec3> previousPosition{0.0f};
    // Set from a pick until the end of the following release: no new pick meanwhile.
    bool stop = false;
    Vec3 offset{0.0f};
    Vec3 curScreenPoint{0.0f};
    Vec3 curPosition{0.0f};
    float screenMaxHeight = 0.0f;
    float currentScale = 0.0f;

    void OnTouchBegin(Vec3 mosPos);
    void OnTouchMoved();
    void OnTouchEnded();
    // The release, 0.05 s after the touch ends, so other touch-ended listeners act first.
    Routine x();
    void ChangeMyScaleAccordingToWorld(Node* objectToScale);

    void awake() override;
    void onEnable() override;
    void start() override;
    void onDisable() override;
    void onDestroy() override;
    static void describe(Fields<ItemMover>& f);

private:
    float heldZ_ = 0.0f;
};

}  // namespace playset
