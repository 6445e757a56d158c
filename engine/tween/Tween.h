#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace playset {

class Node;
class Component;

enum class Ease {
    Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
    InBack, OutBack, InOutBack, InBounce, OutBounce, InOutBounce, InElastic, OutElastic
};
float evaluateEase(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

enum class RotateMode {
    Fast,           // the short way on every axis
    FastBeyond360,  // through the whole difference of the angles, full turns included
};

// Anything whose colour a tween can change (sprite renderers, skinned sprite meshes).
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    virtual Color tweenColor() const = 0;
    virtual void setTweenColor(const Color& c) = 0;
};

// One running interpolation. Configure it right after creating it; it begins (captures its start
// value) on the first frame after its delay, and reaches exactly its end value at its duration.
class Tween {
public:
    Tween& setDelay(float seconds) { delay_ = seconds; return *this; }
    Tween& setEase(Ease e) { ease_ = e; return *this; }
    // Total number of cycles (1 = play once); -1 loops for ever.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return *this; }
    Tween& onComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
    Tween& setRelative(bool relative = true) { relative_ = relative; return *this; }

    void kill() { killed_ = true; }
    bool isActive() const { return !killed_ && !finished_; }
    float duration() const { return duration_; }
    Node* targetNode() const;
    // The behaviour the tween works for, if any (see Behaviour::tweens()).
    Component* owner() const;

private:
    friend class Tweens;
    friend class OwnedTweens;
    // The setter gets the eased progress of this cycle; `begin` captures the start value.
    std::function<void()> begin_;
    std::function<void(float)> apply_;
    std::shared_ptr<Life> target_;     // the object whose destruction ends the tween quietly
    std::shared_ptr<Life> targetNode_; // the node, for pause/kill by node
    std::shared_ptr<Life> owner_;      // the behaviour it works for: its destruction kills the tween
    float duration_ = 0.0f;
    float delay_ = 0.0f;
    Ease ease_ = Ease::OutQuad;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool relative_ = false;
    std::function<void()> onComplete_;
    double elapsed_ = 0.0;
    bool begun_ = false;
    bool paused_ = false;
    bool killed_ = false;
    bool finished_ = false;
};

// The tweening service: creates tweens and advances them once per frame (after the timed
// sequences). Completion steps run in the order the tweens were created.
//
// Behaviours start their tweens through Behaviour::tweens() (an OwnedTweens), never through this
// service directly: such a tween is owned by the behaviour and dies with it, so its completion
// step may use `this` freely. Tweens made here without an owner are for engine code and tests,
// and their completion steps must not reach into any behaviour.
class Tweens {
public:
    Tween& move(Node* node, const Vec3& to, float duration);           // world position
    Tween& moveLocal(Node* node, const Vec3& to, float duration);
    Tween& moveAxis(Node* node, int axis, float to, float duration);    // world, one axis (0 x, 1 y, 2 z)
    Tween& moveLocalAxis(Node* node, int axis, float to, float duration);
    Tween& rotate(Node* node, const Vec3& eulerTo, float duration, RotateMode mode = RotateMode::Fast);
    Tween& rotateLocal(Node* node, const Vec3& eulerTo, float duration, RotateMode mode = RotateMode::Fast);
    Tween& scale(Node* node, const Vec3& to, float duration);
    Tween& scale(Node* node, float to, float duration) { return scale(node, Vec3(to), duration); }
    Tween& scaleAxis(Node* node, int axis, float to, float duration);
    Tween& color(Component* target, const Color& to, float duration);  // target must be a ColorTarget
    Tween& fade(Component* target, float alpha, float duration);
    // Arcs `jumps` times with the given height while moving to `to` (world).
    Tween& jump(Node* node, const Vec3& to, float height, int jumps, float duration);
    // A tween of a plain value, for anything else (fill levels, counters).
    Tween& value(Component* owner, float from, float to, float duration, std::function<void(float)> set);

    void pause(const Node* node);   // every tween of the node
    void play(const Node* node);
    void kill(const Node* node, bool complete = false);
    bool isTweening(const Node* node) const;
    // Every tween a behaviour owns, without their completion steps.
    void killOwnedBy(const Component* owner);
    std::size_t ownedCount(const Component* owner) const;

    void tick(float delta);
    std::size_t activeCount() const { return tweens_.size(); }

private:
    // A missing target (a reference that tested as none) gives a tween that ends at once, quietly.
    Tween& add(const Object* target, Node* node, float duration);
    std::vector<std::unique_ptr<Tween>> tweens_;
};

// The tweens of one behaviour: Behaviour::tweens() hands one out. Every tween made through it is
// owned by the behaviour and is killed, completion step and all, when the behaviour is destroyed
// (on its own or with its node), whatever node it moves.
//   tweens().rotate(node(), Vec3(0, 0, -90), 0.5f).onComplete([this] { setOwnBox(true); });
class OwnedTweens {
public:
    OwnedTweens(Tweens& tweens, Component& owner) : tweens_(tweens), owner_(owner) {}

    Tween& move(Node* node, const Vec3& to, float duration) { return own(tweens_.move(node, to, duration)); }
    Tween& moveLocal(Node* node, const Vec3& to, float duration) { return own(tweens_.moveLocal(node, to, duration)); }
    Tween& moveAxis(Node* node, int axis, float to, float duration) { return own(tweens_.moveAxis(node, axis, to, duration)); }
    Tween& moveLocalAxis(Node* node, int axis, float to, float duration) {
        return own(tweens_.moveLocalAxis(node, axis, to, duration));
    }
    Tween& rotate(Node* node, const Vec3& eulerTo, float duration, RotateMode mode = RotateMode::Fast) {
        return own(tweens_.rotate(node, eulerTo, duration, mode));
    }
    Tween& rotateLocal(Node* node, const Vec3& eulerTo, float duration, RotateMode mode = RotateMode::Fast) {
        return own(tweens_.rotateLocal(node, eulerTo, duration, mode));
    }
    Tween& scale(Node* node, const Vec3& to, float duration) { return own(tweens_.scale(node, to, duration)); }
    Tween& scale(Node* node, float to, float duration) { return own(tweens_.scale(node, to, duration)); }
    Tween& scaleAxis(Node* node, int axis, float to, float duration) { return own(tweens_.scaleAxis(node, axis, to, duration)); }
    Tween& color(Component* target, const Color& to, float duration) { return own(tweens_.color(target, to, duration)); }
    Tween& fade(Component* target, float alpha, float duration) { return own(tweens_.fade(target, alpha, duration)); }
    Tween& jump(Node* node, const Vec3& to, float height, int jumps, float duration) {
        return own(tweens_.jump(node, to, height, jumps, duration));
    }
    // A plain value (fill levels, counters) fed to `set` for the length of the tween.
    Tween& value(float from, float to, float duration, std::function<void(float)> set) {
        return own(tweens_.value(&owner_, from, to, duration, std::move(set)));
    }

private:
    Tween& own(Tween& t);
    Tweens& tweens_;
    Component& owner_;
};

}  // namespace playset
