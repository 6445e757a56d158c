/*
 * Builds tweens as pairs of closures and drives them from one tick. The builders fill begin_,
 * which reads the starting value, and apply_, which writes the value for a given progress. tick
 * turns elapsed time into a loop cycle and an eased progress, then runs completion steps after all
 * values are written. The closures hold raw pointers, so target and owner must be checked before
 * either one is called. Killing only marks a tween, and the end of tick erases it.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <numbers>

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

namespace playset {

namespace {
// Four parabolas with equal curvature, each moved along t and raised so that they join. The first
// reaches 1 at t = 1/2.75, the second dips to 0.75, and the last returns to 1 at t = 1, as
// 0.015625 + 0.984375.
float bounceOut(float t) {
    const float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

template <class V>
V lerpExact(const V& a, const V& b, float t) {
    // At t = 1 the end value itself, not a + (b - a) * 1, which can differ in the last bit.
    if (t == 1.0f) return b;
    return a + (b - a) * t;
}
}  // namespace

float evaluateEase(Ease e, float t) {
    // Clamping makes both ends exact, whatever rounding the formulas below would leave.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    constexpr float pi = std::numbers::pi_v<float>;
    const float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * pi / 2.0f);
        case Ease::OutSine: return std::sin(t * pi / 2.0f);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1.0f) / 2.0f;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InBack: return c3 * t * t * t - c1 * t * t;
        // Passes the target before settling: at t = 0.5 this gives 1 - 0.338 + 0.425, about 1.088.
        // Back and elastic results may lie outside 0 to 1, so apply_ must accept such progress.
        case Ease::OutBack: return 1.0f + c3 * std::pow(t - 1.0f, 3.0f) + c1 * std::pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                            : (std::pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
        case Ease::InBounce: return 1.0f - bounceOut(1.0f - t);
        case Ease::OutBounce: return bounceOut(t);
        case Ease::InOutBounce:
            // The first half is a bounce in at half size and the second a bounce out. They meet at
            // 0.5, where bounceOut(0) adds nothing.
            return t < 0.5f ? (1.0f - bounceOut(1.0f - 2.0f * t)) / 2.0f : (1.0f + bounceOut(2.0f * t - 1.0f)) / 2.0f;
        case Ease::InElastic:
            return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * (2.0f * pi / 3.0f));
        case Ease::OutElastic:
            // A sine wave under a shrinking power of two: at t = 0.15 the sine is 1 and the result
            // is about 1.35, while at t = 0.3 it is -1 and the result is 0.875.
            return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * (2.0f * pi / 3.0f)) + 1.0f;
    }
    return t;
}

// Gives null once the node is destroyed, so searches by node do not touch a dead one.
Node* Tween::targetNode() const {
    return targetNode_ ? static_cast<Node*>(targetNode_->object) : nullptr;
}

Component* Tween::owner() const {
    return owner_ ? static_cast<Component*>(owner_->object) : nullptr;
}

Tween& Tweens::add(const Object* target, Node* node, float duration) {
    auto t = std::make_unique<Tween>();
    if (target) t->target_ = target->life();
    else t->killed_ = true;
    t->targetNode_ = node ? node->life() : nullptr;
    t->duration_ = duration;
    tweens_.push_back(std::move(t));
    return *tweens_.back();
}

Tween& OwnedTweens::own(Tween& t) {
    // Adds a second lifetime: the tween then ends when its owner goes, even if the target lives
    // on.
    t.owner_ = owner_.life();
    return t;
}

namespace {
struct PositionState {
    Vec3 from{0.0f}, to{0.0f};
};
}  // namespace

Tween& Tweens::move(Node* node, const Vec3& to, float duration) {
    auto s = std::make_shared<PositionState>();
    Tween& t = add(node, node, duration);
    s->to = to;
    // The start is read when the tween begins, not when it is created, so a delayed move leaves
    // from wherever the node is by then. relative_ is also read this late, because it can be set
    // on the returned tween. A relative move by 3 from x = 2 ends at 5. Capturing t by reference
    // works because the tween is heap-allocated and owns this closure.
    t.begin_ = [node, s, &t] {
        s->from = node->position();
        if (t.relative_) s->to = s->from + s->to;
    };
    t.apply_ = [node, s](float p) { node->setPosition(lerpExact(s->from, s->to, p)); };
    return t;
}

Tween& Tweens::moveLocal(Node* node, const Vec3& to, float duration) {
    auto s = std::make_shared<PositionState>();
    Tween& t = add(node, node, duration);
    s->to = to;
    t.begin_ = [node, s, &t] {
        s->from = node->localPosition();
        if (t.relative_) s->to = s->from + s->to;
    };
    t.apply_ = [node, s](float p) { node->setLocalPosition(lerpExact(s->from, s->to, p)); };
    return t;
}

Tween& Tweens::moveAxis(Node* node, int axis, float to, float duration) {
    auto s = std::make_shared<PositionState>();
    Tween& t = add(node, node, duration);
    s->to[axis] = to;
    t.begin_ = [node, s, axis, &t] {
        s->from = node->position();
        s->to[axis] = t.relative_ ? s->from[axis] + s->to[axis] : s->to[axis];
    };
    t.apply_ = [node, s, axis](float p) {
        Vec3 pos = node->position();  // the other axes stay free for other movers
        pos[axis] = lerpExact(s->from[axis], s->to[axis], p);
        node->setPosition(pos);
    };
    return t;
}

Tween& Tweens::moveLocalAxis(Node* node, int axis, float to, float duration) {
    auto s = std::make_shared<PositionState>();
    Tween& t = add(node, node, duration);
    s->to[axis] = to;
    t.begin_ = [node, s, axis, &t] {
        s->from = node->localPosition();
        s->to[axis] = t.relative_ ? s->from[axis] + s->to[axis] : s->to[axis];
    };
    t.apply_ = [node, s, axis](float p) {
        // Re-read on each step, so separate tweens can drive different axes of one node.
        Vec3 pos = node->localPosition();
        pos[axis] = lerpExact(s->from[axis], s->to[axis], p);
        node->setLocalPosition(pos);
    };
    return t;
}

namespace {
struct RotationState {
    Vec3 from{0.0f}, delta{0.0f}, to{0.0f};
};

std::shared_ptr<RotationState> rotationState(const Vec3& to) {
    auto s = std::make_shared<RotationState>();
    s->to = to;
    return s;
}

void beginRotation(RotationState& s, const Vec3& current, RotateMode mode, bool relative) {
    s.from = current;
    if (relative) s.to = current + s.to;
    // The plain difference keeps full turns: a relative 360 from 90 gives a target of 450 and a
    // delta of 360. Otherwise deltaAngle picks the short way, so 350 to 10 turns by 20 and not by
    // -340.
    for (int i = 0; i < 3; ++i)
        s.delta[i] = (mode == RotateMode::FastBeyond360 || relative) ? s.to[i] - s.from[i]
                                                                      : deltaAngle(s.from[i], s.to[i]);
}

Quat rotationAt(const RotationState& s, float p) {
    // Interpolates the Euler angles and converts afterwards, since a quaternion alone cannot tell
    // a turn of 360 degrees from none.
    return quatFromEuler(p == 1.0f ? s.from + s.delta : s.from + s.delta * p);
}
}  // namespace

Tween& Tweens::rotate(Node* node, const Vec3& eulerTo, float duration, RotateMode mode) {
    auto s = rotationState(eulerTo);
    Tween& t = add(node, node, duration);
    t.begin_ = [node, s, mode, &t] { beginRotation(*s, node->eulerAngles(), mode, t.relative_); };
    t.apply_ = [node, s](float p) { node->setRotation(rotationAt(*s, p)); };
    return t;
}

Tween& Tweens::rotateLocal(Node* node, const Vec3& eulerTo, float duration, RotateMode mode) {
    auto s = rotationState(eulerTo);
    Tween& t = add(node, node, duration);
    t.begin_ = [node, s, mode, &t] { beginRotation(*s, node->localEulerAngles(), mode, t.relative_); };
    t.apply_ = [node, s](float p) { node->setLocalRotation(rotationAt(*s, p)); };
    return t;
}

Tween& Tweens::scale(Node* node, const Vec3& to, float duration) {
    auto s = std::make_shared<PositionState>();
    s->to = to;
    Tween& t = add(node, node, duration);
    // Relative scaling adds and does not multiply: a relative 0.5 on a scale of 2 ends at 2.5.
    t.begin_ = [node, s, &t] {
        s->from = node->localScale();
        if (t.relative_) s->to = s->from + s->to;
    };
    t.apply_ = [node, s](float p) { node->setLocalScale(lerpExact(s->from, s->to, p)); };
    return t;
}

Tween& Tweens::scaleAxis(Node* node, int axis, float to, float duration) {
    auto s = std::make_shared<PositionState>();
    s->to[axis] = to;
    Tween& t = add(node, node, duration);
    t.begin_ = [node, s, axis, &t] {
        s->from = node->localScale();
        s->to[axis] = t.relative_ ? s->from[axis] + s->to[axis] : s->to[axis];
    };
    t.apply_ = [node, s, axis](float p) {
        Vec3 sc = node->localScale();
        sc[axis] = lerpExact(s->from[axis], s->to[axis], p);
        node->setLocalScale(sc);
    };
    return t;
}

Tween& Tweens::color(Component* target, const Color& to, float duration) {
    auto* ct = dynamic_cast<ColorTarget*>(target);
    auto from = std::make_shared<Color>(0.0f);
    Tween& t = add(target, target ? target->node() : nullptr, duration);
    // A null target or a component that is no ColorTarget both arrive here, as dynamic_cast gives
    // null for either.
    if (!ct) {
        t.killed_ = true;  // nothing to colour: ends at once, quietly
        return t;
    }
    t.begin_ = [ct, from] { *from = ct->tweenColor(); };
    t.apply_ = [ct, from, to](float p) { ct->setTweenColor(lerpExact(*from, to, p)); };
    return t;
}

Tween& Tweens::fade(Component* target, float alpha, float duration) {
    auto* ct = dynamic_cast<ColorTarget*>(target);
    auto from = std::make_shared<float>(0.0f);
    Tween& t = add(target, target ? target->node() : nullptr, duration);
    if (!ct) {
        t.killed_ = true;
        return t;
    }
    t.begin_ = [ct, from] { *from = ct->tweenColor().a; };
    t.apply_ = [ct, from, alpha](float p) {
        // Starts from the current colour, so red, green and blue stay as other code last set them.
        Color c = ct->tweenColor();
        c.a = lerpExact(*from, alpha, p);
        ct->setTweenColor(c);
    };
    return t;
}

Tween& Tweens::jump(Node* node, const Vec3& to, float height, int jumps, float duration) {
    auto s = std::make_shared<PositionState>();
    s->to = to;
    Tween& t = add(node, node, duration);
    t.ease_ = Ease::Linear;
    // Unlike move, this ignores relative_, so the destination is an absolute position.
    t.begin_ = [node, s] { s->from = node->position(); };
    t.apply_ = [node, s, height, jumps](float p) {
        Vec3 pos = lerpExact(s->from, s->to, p);
        // Each hop adds 4f(1 - f) times the height, which peaks at f = 0.5. With two jumps, p =
        // 0.25 is the top of the first hop and p = 0.5 touches the straight path again. Without
        // jumps the node just follows that path.
        if (p > 0.0f && p < 1.0f && jumps > 0) {
            const float f = std::fmod(p * static_cast<float>(jumps), 1.0f);
            pos.y += height * 4.0f * f * (1.0f - f);
        }
        node->setPosition(pos);
    };
    return t;
}

Tween& Tweens::value(Component* owner, float from, float to, float duration, std::function<void(float)> set) {
    Tween& t = add(owner, owner ? owner->node() : nullptr, duration);
    // The start is given by the caller, but tick and kill call begin_ without testing it, so it
    // must not be empty.
    t.begin_ = [] {};
    t.apply_ = [from, to, set = std::move(set)](float p) { set(lerpExact(from, to, p)); };
    return t;
}

void Tweens::pause(const Node* node) {
    // Affects only tweens that exist now. Their elapsed time stands still while paused, including
    // any remaining delay.
    for (auto& t : tweens_)
        if (t->targetNode() == node) t->paused_ = true;
}

void Tweens::play(const Node* node) {
    for (auto& t : tweens_)
        if (t->targetNode() == node) t->paused_ = false;
}

void Tweens::kill(const Node* node, bool complete) {
    for (auto& t : tweens_) {
        if (t->targetNode() != node || !t->isActive()) continue;
        if (complete && t->target_->object && !(t->owner_ && !t->owner_->object)) {
            // Completing a tween that has not started must still run begin_, or relative targets
            // and rotation deltas would not be worked out yet.
            if (!t->begun_) { t->begin_(); t->begun_ = true; }
            // Goes to the end value whatever the loop type, so a yoyo with an even number of loops
            // lands at its far end here, while in tick it would finish at its start.
            t->apply_(1.0f);
            t->finished_ = true;
            if (t->onComplete_) t->onComplete_();
        }
        t->killed_ = true;
    }
}

void Tweens::killOwnedBy(const Component* owner) {
    // Owned tweens end where they are, without jumping to the end or running their completion
    // step.
    for (auto& t : tweens_)
        if (t->owner_ && t->owner_->object == owner) t->killed_ = true;
}

std::size_t Tweens::ownedCount(const Component* owner) const {
    std::size_t n = 0;
    for (auto& t : tweens_)
        if (t->isActive() && t->owner_ && t->owner_->object == owner) ++n;
    return n;
}

bool Tweens::isTweening(const Node* node) const {
    // A tween still in its delay counts as tweening, while a paused one does not.
    for (auto& t : tweens_)
        if (t->targetNode() == node && t->isActive() && !t->paused_) return true;
    return false;
}

void Tweens::tick(float delta) {
    std::vector<Tween*> completed;
    const std::size_t count = tweens_.size();  // tweens made by completion steps start next frame
    // Goes by index because a setter called from apply_ may add tweens, which would invalidate
    // iterators. The tweens themselves stay in place on the heap.
    for (std::size_t i = 0; i < count; ++i) {
        Tween& t = *tweens_[i];
        if (!t.isActive()) continue;
        if (!t.target_ || !t.target_->object || (t.owner_ && !t.owner_->object)) { t.killed_ = true; continue; }
        if (t.paused_) continue;
        t.elapsed_ += delta;
        if (t.elapsed_ < t.delay_) continue;
        // begin_ must run just once, since for a relative tween it adds the start to the stored
        // target, and a second run would add it again.
        if (!t.begun_) {
            t.begin_();
            t.begun_ = true;
        }
        const double local = t.elapsed_ - t.delay_;
        const double d = t.duration_;
        // Handled apart to avoid dividing by zero: the end value is set on the first tick after
        // the delay, and loops are ignored.
        if (d <= 0.0) {
            t.apply_(1.0f);
            t.finished_ = true;
        } else {
            // With a duration of 0.5 and three loops, 1.3 seconds is cycle 2 at fraction 0.6, and
            // the tween finishes from 1.5 on, when the cycle reaches 3. A negative loop count runs
            // forever and 0 counts as one.
            const auto cycle = static_cast<long long>(std::floor(local / d));
            if (t.loops_ >= 0 && cycle >= std::max(t.loops_, 1)) {
                // An even number of yoyo passes ends where it began, so two loops finish at
                // progress 0.
                const bool backAtStart = t.loopType_ == LoopType::Yoyo && std::max(t.loops_, 1) % 2 == 0;
                t.apply_(backAtStart ? 0.0f : 1.0f);
                t.finished_ = true;
            } else {
                float frac = static_cast<float>((local - static_cast<double>(cycle) * d) / d);
                // Mirrored before easing, so the way back retraces the way out exactly: 0.25 into
                // an odd cycle gives the value of 0.75.
                if (t.loopType_ == LoopType::Yoyo && (cycle % 2) == 1) frac = 1.0f - frac;
                t.apply_(evaluateEase(t.ease_, frac));
            }
        }
        // These raw pointers stay valid through the completion steps because tick erases tweens
        // only in its last line.
        if (t.finished_) completed.push_back(&t);
    }
    // A completion step may destroy what a later one works for: each is checked when its turn comes.
    for (Tween* t : completed)
        if (t->onComplete_ && t->target_->object && !(t->owner_ && !t->owner_->object) && !t->killed_) t->onComplete_();
    std::erase_if(tweens_, [](const std::unique_ptr<Tween>& t) { return !t->isActive(); });
}

}  // namespace playset
