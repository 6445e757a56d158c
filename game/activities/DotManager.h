#pragma once
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The drawing tip: once the tip has touched the sticky pad during a press, a red line follows
// it wherever it goes until the finger lifts. Every line stays on the pad, each above the last.
class DotManager : public Behaviour {
public:
    static inline PerScene<Ref<DotManager>> instance;

    Ref<Node> dot;
    Ref<Node> currentDot;
    Ref<LineRenderer> currentLine;
    bool dotGenerated = false;
    Vec3 dotStartingPosition{0.0f};
    Ref<Collider2D> stickypad;
    Ref<Node> pointerToPoint;
    int currentSortingOrder = 10;
    Vec3 location{0.0f};
    Ref<Camera> myCamera;
    Ref<Node> selectedItem;
    bool stop = false;
    Vec3 previousPosition{0.0f};
    // Optional: played as a line starts on the pad.
    Ref<AudioSource> drawSound;

    void start() override;
    void update() override;
    static void describe(Fields<DotManager>& f);

private:
    Vec3 pointerInWorld();
    void startLine(const Vec3& tip);
    void addPoint(const Vec3& tip);
};

}  // namespace playset
