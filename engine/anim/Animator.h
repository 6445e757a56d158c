#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

struct AnimationClip;  // keyframes and events, loaded from content/animations
// An ordered list of clips; the first is the default state. Loaded from content/animations.
struct AnimationController {
    std::string path;
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    const std::string& clipName(std::size_t i) const;
};
using AnimationControllerRef = std::shared_ptr<const AnimationController>;

// Plays the clips of a controller on the nodes below its own node.
class Animator : public Behaviour {
public:
    AnimationControllerRef runtimeAnimatorController;

    // Plays the state (clip) of that name from its start.
    void Play(const std::string& stateName);
    // Names of the controller's clips, in order.
    std::vector<std::string> clipNames() const;
    // Back to the pose the nodes had when the animator started (and the default state).
    void Rebind();
    const std::string& currentState() const { return state_; }

    void start() override;
    void update() override;
    static void describe(Fields<Animator>& f);

private:
    std::string state_;
    float stateTime_ = 0.0f;
    struct Pose;
    std::shared_ptr<Pose> initialPose_;
};

template <>
struct FieldCodec<AnimationControllerRef> {
    static void load(const json& j, AnimationControllerRef& v, LoadContext& ctx);
    static json dump(const AnimationControllerRef& v, const DumpContext&) { return v ? json(v->path) : json(nullptr); }
    static void copy(AnimationControllerRef& d, const AnimationControllerRef& s, CopyContext&) { d = s; }
};

}  // namespace playset
