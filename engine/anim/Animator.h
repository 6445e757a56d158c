#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// Animation content (JSON, under content/animations/).
//
// A controller file lists its clips in order; the first is the default state. Each entry is the
// path of a clip file (relative to content/, or to the controller's folder when it starts with
// "./" or "../") or a clip written inline:
//   {"clips": ["animations/hen/idle.json", {"name": "peck", "length": 0.5, "tracks": [...]}]}
//
// A clip (state names are clip names):
//   {"name": "idle",
//    "loop": true,                    // default false: holds its last pose
//    "length": 1.0,                   // default: the time of the last key or event
//    "tracks": [
//      {"path": "Head", "property": "localRotation",        // path below the animator's node;
//       "keys": [{"time": 0, "value": [0, 0, 0]},          // "" is the animator's node itself
//                {"time": 0.5, "value": [0, 0, 20]}]},
//      {"path": "", "property": "localScale", "keys": [{"time": 0, "value": 1}]},
//      {"path": "Eye", "property": "sprite", "keys": [{"time": 0.2, "value": "farm/eye_shut.svg"}]},
//      {"path": "Body", "property": "color", "keys": [{"time": 0, "value": "#ffffffff"}]},
//      {"path": "Bubble", "property": "active", "keys": [{"time": 0, "value": false}]}],
//    "events": [{"time": 0.5, "function": "ShowBubble", "arg": 2}]}
//
// Properties: localPosition, localRotation (Euler degrees, interpolated per angle so a key may
// turn beyond 360), localScale (a number or [x, y, z]) and color ([r, g, b(, a)] or "#rrggbb(aa)",
// applied to the node's sprite renderer, skinned mesh, image or text) interpolate linearly;
// sprite (sprite renderer or image) and active hold each key until the next.
// An event calls the member of that name registered with Fields::method on the behaviours of the
// animator's node, with the optional "arg" (int, float or string) — when playback passes its time.
struct AnimationKey {
    float time = 0.0f;
    Vec4 value{0.0f};  // numeric properties (position/rotation/scale use xyz; active uses x)
    SpriteRef sprite;
};

enum class AnimatedProperty { LocalPosition, LocalRotation, LocalScale, Color, Sprite, Active };

struct AnimationTrack {
    std::string path;
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    std::vector<AnimationKey> keys;  // ascending time
};

struct AnimationEvent {
    float time = 0.0f;
    std::string function;
    MethodArg arg;
};

struct AnimationClip {
    std::string name;
    std::string source;  // the file it came from (or "<file>#<name>" for inline clips)
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // ascending time

    // Reads a clip; throws LoadError naming ctx.file, the key and what was wrong.
    static std::shared_ptr<const AnimationClip> fromJson(const json& j, LoadContext& ctx);
    // A clip file, relative to the content directory (or absolute). Cached. Throws LoadError.
    static std::shared_ptr<const AnimationClip> load(const std::string& path, Engine& engine);
};
using AnimationClipRef = std::shared_ptr<const AnimationClip>;

// An ordered list of clips; the first is the default state. Loaded from content/animations.
struct AnimationController {
    std::string path;  // empty for a controller written inline in a scene
    json inlineSource;  // the inline form, for dumps
    std::vector<AnimationClipRef> clips;
    const std::string& clipName(std::size_t i) const;
    AnimationClipRef clip(const std::string& name) const;

    static std::shared_ptr<const AnimationController> fromJson(const json& j, LoadContext& ctx);
    // A controller file, relative to the content directory (or absolute). Cached. Throws LoadError.
    static std::shared_ptr<const AnimationController> load(const std::string& path, Engine& engine);
};
using AnimationControllerRef = std::shared_ptr<const AnimationController>;

class Animator;

// The animator's controller field: reads as the controller; assigning it reaches the animator
// even while it rests.
class ControllerSlot {
public:
    explicit ControllerSlot(Animator* owner) : owner_(owner) {}
    ControllerSlot(const ControllerSlot&) = delete;
    ControllerSlot& operator=(const ControllerSlot& other) { return *this = other.ref_; }
    ControllerSlot& operator=(AnimationControllerRef controller);
    operator const AnimationControllerRef&() const { return ref_; }
    const AnimationController* get() const { return ref_.get(); }
    const AnimationController* operator->() const { return ref_.get(); }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    Animator* owner_;
    AnimationControllerRef ref_;
};

// Plays the clips of a controller on the nodes below its own node. While disabled it neither
// advances nor poses; enabling it again continues where it stood. A finished state that moves
// only the animator's own node holds its pose without being updated until that node moves.
class Animator : public Behaviour {
public:
    ControllerSlot runtimeAnimatorController{this};
    float speed = 1.0f;

    // Plays the state (clip) of that name from its start. An unknown name is logged and ignored.
    void Play(const std::string& stateName);
    // Names of the controller's clips, in order.
    std::vector<std::string> clipNames() const;
    const std::vector<AnimationClipRef>& clips() const;
    // Back to the pose the nodes had when the animator woke, in the default state from its start.
    void Rebind();
    const std::string& currentState() const { return state_; }
    float stateTime() const { return stateTime_; }
    // True once a non-looping state has reached its end.
    bool isStateFinished() const;
    bool hasState(const std::string& name) const;

    void awake() override;
    void start() override;
    void update() override;
    // Advances by `dt` seconds (update() does this with the frame time).
    void advance(float dt);
    static void describe(Fields<Animator>& f);

private:
    friend class ControllerSlot;
    void enter(const AnimationClip* clip);
    // The clip moves nothing but the local transform of the animator's own node.
    static bool movesOnlyOwnTransform(const AnimationClip& clip);
    void sample(const AnimationClip& clip, float t);
    void fireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
    void capturePose();
    void checkController();
    void restorePose();
    Node* resolve(const std::string& path) const;

    std::string state_;
    const AnimationClip* clip_ = nullptr;
    AnimationClipRef clipHold_;
    float stateTime_ = 0.0f;
    unsigned serial_ = 0;  // bumps on every state entry, so events can tell a Play from inside them
    bool fresh_ = false;  // entered, nothing sampled yet: events at time 0 fire on the first step
    struct Pose;
    std::shared_ptr<Pose> initialPose_;
    const AnimationController* poseFor_ = nullptr;  // the controller the pose was taken for
};

template <>
struct FieldCodec<AnimationControllerRef> {
    // A controller file path (relative to content/) or an inline controller object.
    static void load(const json& j, AnimationControllerRef& v, LoadContext& ctx);
    static json dump(const AnimationControllerRef& v, const DumpContext&) {
        if (!v) return nullptr;
        return v->path.empty() ? v->inlineSource : json(v->path);
    }
    static void copy(AnimationControllerRef& d, const AnimationControllerRef& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<ControllerSlot> {
    static void load(const json& j, ControllerSlot& v, LoadContext& ctx) {
        AnimationControllerRef c;
        FieldCodec<AnimationControllerRef>::load(j, c, ctx);
        v = std::move(c);
    }
    static json dump(const ControllerSlot& v, const DumpContext& ctx) { return FieldCodec<AnimationControllerRef>::dump(v, ctx); }
    static void copy(ControllerSlot& d, const ControllerSlot& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<AnimationClipRef> {
    // A clip file path, "CONTROLLER_PATH#clipName", or an inline clip object.
    static void load(const json& j, AnimationClipRef& v, LoadContext& ctx);
    static json dump(const AnimationClipRef& v, const DumpContext&) { return v ? json(v->source) : json(nullptr); }
    static void copy(AnimationClipRef& d, const AnimationClipRef& s, CopyContext&) { d = s; }
};

}  // namespace playset
