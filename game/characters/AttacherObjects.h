#pragma once
#include <vector>

#include "engine/render/LineRenderer.h"
#include "game/interaction/Interactable.h"

namespace playset {

class ThreadRenderer;

// A toy on a thread (a balloon, a kite): the thread runs from a fixed point to the toy wherever
// it is carried; let go, the toy settles into one of its areas or slides back to its place.
class AttacherObjects : public Interactable {
public:
    Ref<Node> startingStaticPoint;
    Ref<Node> endingMovingPoint;
    Ref<Node> ThreadTemplate;
    MaterialRef threadMaterial;
    Color threadColor{1.0f};
    float threadWidth = 0.0f;
    Ref<Node> thread;
    Ref<ThreadRenderer> threadUsing;

    void InteractedWith() override;
    void ResetAttacherObject();

    void onEnable() override;
    void start() override;
    void update() override;
    static void describe(Fields<AttacherObjects>& f);

private:
    Ref<Node> endPoint;
    Vec3 initialPosition{0.0f};
    bool homeKnown_ = false;  // set before the first frame; until then it is home already
};

// Draws a line through its point nodes, first to last. The points between the two ends are
// laid evenly along the way, bowed down by `sag`, so only the ends need moving.
class ThreadRenderer : public Behaviour {
public:
    std::vector<Ref<Node>> arrayOfThreadPoints;
    float sag = 0.0f;  // world units at the middle; 0 keeps the line straight

    // Lays the middle points and writes every point into the line.
    void refresh();

    void start() override;
    void update() override;
    static void describe(Fields<ThreadRenderer>& f);

private:
    Ref<LineRenderer> myThreadRenderer;
    int length = 0;
};

// Moves an attacher's thread under a chosen node once, so the thread shows and hides with it.
class makeLineRendererAsChild : public Behaviour {
public:
    Ref<Node> needToSetActiveFall;
    Ref<AttacherObjects> threadAttacher;

    void start() override;
    static void describe(Fields<makeLineRendererAsChild>& f);
};

}  // namespace playset
