/*
 * Turns clip and controller JSON into shared read-only clips and plays them on a node and the
 * nodes below it. Loading has two stages: field tables fill plain file structs, then read
 * functions convert these into sorted tracks, keys and events, gathering problems in the
 * LoadContext so that one load can report several. Playback holds one current clip and a time.
 * Each update moves the time on, calls the events passed, then writes the sampled values to the
 * nodes. An event may switch state or destroy the animator, so a serial number raised on each
 * state entry is compared after events run.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/Engine.h"
#include "engine/ui/MethodCall.h"
#include "engine/ui/UIElements.h"

namespace playset {

// ---------------------------------------------------------------------------------------------
// Content

namespace {

// Clip files as written, read through the same field table as components. What a key's value means
// depends on its track's property, so values are kept as written (with their place in the file)
// and read once the property is known.
struct RawValue {
    json value;
    // Points into the parsed document, so it is usable only while that document is alive; it
    // serves to place error messages.
    const json* at = nullptr;
    // Tells a field left out of the file from one written as null.
    bool given = false;
};

}  // namespace

template <>
struct FieldCodec<RawValue> {
    // Accepts any JSON without checking it; readKey and readEvent do the checking once they know
    // what the value should be.
    static void load(const json& j, RawValue& v, LoadContext& ctx) {
        v.value = j;
        v.at = static_cast<const json*>(ctx.at);
        v.given = true;
    }
    static json dump(const RawValue& v, const DumpContext&) { return v.value; }
    static void copy(RawValue& d, const RawValue& s, CopyContext&) { d = s; }
};

// The spellings a track's "property" can have. The message in readTrack repeats this list by hand,
// so the two must change together.
template <>
struct EnumNames<AnimatedProperty> {
    static constexpr std::pair<AnimatedProperty, const char*> values[] = {
        {AnimatedProperty::LocalPosition, "localPosition"}, {AnimatedProperty::LocalRotation, "localRotation"},
        {AnimatedProperty::LocalScale, "localScale"},       {AnimatedProperty::Color, "color"},
        {AnimatedProperty::Sprite, "sprite"},               {AnimatedProperty::Active, "active"}};
};

namespace {

struct KeyFile {
    // Optional, so that a missing time is reported and not taken as 0.
    std::optional<float> time;
    RawValue value;
    static void describe(Fields<KeyFile, KeyFile>& f) {
        f.field("time", &KeyFile::time);
        f.field("value", &KeyFile::value);
    }
};

struct TrackFile {
    std::string path;
    std::optional<AnimatedProperty> property;
    std::vector<KeyFile> keys;
    static void describe(Fields<TrackFile, TrackFile>& f) {
        f.field("path", &TrackFile::path);
        f.field("property", &TrackFile::property);
        f.field("keys", &TrackFile::keys);
    }
};

struct EventFile {
    std::optional<float> time;
    std::string function;
    RawValue arg;
    static void describe(Fields<EventFile, EventFile>& f) {
        f.field("time", &EventFile::time);
        f.field("function", &EventFile::function);
        f.field("arg", &EventFile::arg);
    }
};

struct ClipFile {
    std::string name;
    bool loop = false;
    // When left out, the length is worked out from the last key or event.
    std::optional<float> length;
    std::vector<TrackFile> tracks;
    std::vector<EventFile> events;
    static void describe(Fields<ClipFile, ClipFile>& f) {
        f.field("name", &ClipFile::name);
        f.field("loop", &ClipFile::loop);
        f.field("length", &ClipFile::length);
        f.field("tracks", &ClipFile::tracks);
        f.field("events", &ClipFile::events);
    }
};

struct ControllerFile {
    std::vector<RawValue> clips;
    static void describe(Fields<ControllerFile, ControllerFile>& f) { f.field("clips", &ControllerFile::clips); }
};

// Points messages at one field of the clip, and restores the context's location afterwards.
struct FieldScope {
    LoadContext& ctx;
    std::string saved;
    const void* savedAt;
    FieldScope(LoadContext& c, const std::string& name, const void* at = nullptr)
        : ctx(c), saved(c.fieldName), savedAt(c.at) {
        // An index is joined directly and a name with a dot: "tracks[0]", then "keys", then "[2]",
        // then "time" gives "tracks[0].keys[2].time".
        ctx.fieldName = saved.empty() || name[0] == '[' ? saved + name : saved + "." + name;
        // With no position of its own, the scope keeps the enclosing one, so a message about a
        // missing field points at the object that lacks it.
        if (at) ctx.at = at;
    }
    // Runs on exceptions too, so a failed key or track does not leave its name in the messages of
    // the next one.
    ~FieldScope() {
        ctx.fieldName = saved;
        ctx.at = savedAt;
    }
};

// Reads `j` as the struct S through its table. False when anything in it was wrong (the problems
// are recorded or thrown already), so nothing is built from half a file.
template <class S>
bool readStruct(const json& j, S& out, LoadContext& ctx, const char* what) {
    if (!j.is_object()) ctx.fail(std::string("expected ") + what + ", got " + codec::typeName(j));
    // The list may already hold problems from elsewhere in the file, so only its growth counts
    // against this struct.
    const std::size_t before = ctx.problems ? ctx.problems->size() : 0;
    FieldCodec<S>::load(j, out, ctx);
    return !ctx.problems || ctx.problems->size() == before;
}

// The dereferences below rely on ctx.fail not returning.
float time(const std::optional<float>& t, LoadContext& ctx) {
    if (!t) ctx.fail("missing: a time in seconds");
    if (*t < 0.0f) ctx.fail("a time must be zero or more");
    return *t;
}

AnimationKey readKey(const KeyFile& f, AnimatedProperty prop, LoadContext& ctx) {
    AnimationKey k;
    {
        FieldScope s(ctx, "time");
        k.time = time(f.time, ctx);
    }
    // Opened after the block above has closed, so the location reads "value" and not "time.value".
    FieldScope s(ctx, "value", f.value.at);
    if (!f.value.given) ctx.fail("missing");
    const json& v = f.value.value;
    switch (prop) {
        case AnimatedProperty::LocalPosition:
        case AnimatedProperty::LocalRotation:
            codec::loadFloats(v, &k.value[0], 3, 2, ctx);
            break;
        case AnimatedProperty::LocalScale:
            // A single number scales evenly: 2 becomes (2, 2, 2).
            if (v.is_number()) k.value = Vec4(Vec3(static_cast<float>(codec::finiteNumber(v, ctx))), 0.0f);
            else codec::loadFloats(v, &k.value[0], 3, 2, ctx);
            // A flat scale needs a neutral depth: [2, 3] becomes (2, 3, 1).
            if (!v.is_number() && v.size() == 2) k.value.z = 1.0f;
            break;
        case AnimatedProperty::Color:
            codec::loadFloats(v, &k.value[0], 4, 3, ctx);
            break;
        case AnimatedProperty::Sprite:
            // A sprite key fills only the sprite member; sampling never blends it.
            FieldCodec<SpriteRef>::load(v, k.sprite, ctx);
            break;
        case AnimatedProperty::Active: {
            bool on = false;
            FieldCodec<bool>::load(v, on, ctx);
            // The flag travels in x as 1 or 0, and sample() turns it back with a test against 0.5.
            k.value.x = on ? 1.0f : 0.0f;
            break;
        }
    }
    return k;
}

AnimationTrack readTrack(const TrackFile& f, LoadContext& ctx) {
    AnimationTrack t;
    t.path = f.path;
    {
        FieldScope s(ctx, "path");
        // Paths are looked up from the animator's node, where a leading slash would suggest a path
        // from the root.
        if (!t.path.empty() && t.path[0] == '/') ctx.fail("a track path is relative to the animator's node");
    }
    {
        FieldScope s(ctx, "property");
        if (!f.property) ctx.fail("missing: one of localPosition, localRotation, localScale, color, sprite, active");
        t.property = *f.property;
    }
    FieldScope s(ctx, "keys");
    // The sampling functions take the first and last key without a check, so an empty track must
    // not reach playback.
    if (f.keys.empty()) ctx.fail("a track needs at least one key");
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        FieldScope e(ctx, "[" + std::to_string(i) + "]");
        // Each key is tried separately, so one bad key does not hide the problems of those after
        // it.
        ctx.attempt([&] { t.keys.push_back(readKey(f.keys[i], t.property, ctx)); });
    }
    // Sampling does a binary search and needs keys in time order. The stable sort keeps file order
    // for equal times, which allows jumps: with 0 at time 0, 5 and 9 both at time 1, and 9 at time
    // 2, the value climbs towards 5 and is 9 from time 1 on.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return t;
}

AnimationEvent readEvent(const EventFile& f, LoadContext& ctx) {
    AnimationEvent e;
    {
        FieldScope s(ctx, "time");
        e.time = time(f.time, ctx);
    }
    {
        FieldScope s(ctx, "function");
        if (f.function.empty()) ctx.fail("an event needs the name of the member it calls");
        e.function = f.function;
    }
    // The argument is optional: no check of "given" is made here, and what is acceptable is left
    // to loadMethodArg.
    FieldScope s(ctx, "arg", f.arg.at);
    e.arg = codec::loadMethodArg(f.arg.value, ctx);
    return e;
}

// Gives one cache key per file: relative paths are taken from the content directory, and
// "a/../b.json" and "b.json" come out the same. The clean-up is purely textual and does not look
// at the disk.
std::string absoluteKey(const std::string& path, Engine& engine) {
    std::filesystem::path p(path);
    if (!p.is_absolute()) p = engine.assets().contentDir() / p;
    return p.lexically_normal().string();
}

// Both kinds of failure leave as a LoadError naming the path as the caller wrote it, not the
// absolute one. A syntax error also carries its position.
json readJsonFile(const std::string& path, Engine& engine, SourceMap& source) {
    const std::string abs = absoluteKey(path, engine);
    std::string text;
    try {
        text = readFileBytes(abs);
    } catch (const std::exception& e) {
        throw LoadError(path, "", "", std::string("cannot read the file: ") + e.what());
    }
    try {
        return parseJsonText(text, &source);
    } catch (const JsonSyntaxError& e) {
        throw LoadError(path, "", "", "not valid JSON: " + e.reason, e.pos);
    }
}

// Animation files never change while the game runs: each is read once per content directory.
template <class T>
std::map<std::string, std::shared_ptr<const T>>& cache() {
    // One map for each T, shared by all engines in the process and kept until exit. Absolute keys
    // keep engines with different content directories apart.
    static std::map<std::string, std::shared_ptr<const T>> c;
    return c;
}

// Reads a file whole, collecting its problems, and throws them all when there were any.
template <class Read>
auto readWhole(const std::string& path, Engine& engine, Read read) {
    // The context and the raw values point at these locals, so nothing that `read` returns may
    // keep such a pointer.
    SourceMap source;
    const json j = readJsonFile(path, engine, source);
    LoadContext ctx(engine, path);
    ctx.source = &source;
    std::vector<LoadError> problems;
    ctx.problems = &problems;
    auto loaded = read(j, ctx);
    // Throwing here means the load functions never reach their cache write, so a file with
    // problems is read afresh on the next request.
    if (!problems.empty()) throw LoadError::withMore(problems);
    return loaded;
}

}  // namespace

// When the context collects problems, the result may be incomplete. Callers have to look at the
// problem list before they use the clip.
std::shared_ptr<const AnimationClip> AnimationClip::fromJson(const json& j, LoadContext& ctx) {
    auto clip = std::make_shared<AnimationClip>();
    ClipFile f;
    if (!readStruct(j, f, ctx, "a clip object")) return clip;
    {
        // The key is tested first because indexing a const JSON object with an absent key is not
        // allowed.
        FieldScope s(ctx, "name", j.contains("name") ? &j["name"] : nullptr);
        if (f.name.empty()) ctx.fail("a clip needs a name (it is the state's name)");
        clip->name = f.name;
    }
    clip->loop = f.loop;
    for (std::size_t i = 0; i < f.tracks.size(); ++i) {
        // Indexing is valid here: the loop only runs when the file had tracks, and f.tracks
        // follows the same order.
        FieldScope e(ctx, "tracks[" + std::to_string(i) + "]", &j["tracks"][i]);
        ctx.attempt([&] { clip->tracks.push_back(readTrack(f.tracks[i], ctx)); });
    }
    for (std::size_t i = 0; i < f.events.size(); ++i) {
        FieldScope e(ctx, "events[" + std::to_string(i) + "]", &j["events"][i]);
        ctx.attempt([&] { clip->events.push_back(readEvent(f.events[i], ctx)); });
    }
    // fireEvents walks the list from front to back, so this order is the calling order; events at
    // the same time keep their file order.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    // The default length is the latest key or event: keys up to 1.5 and an event at 2 give 2. A
    // track whose keys all failed can be empty here, hence the check.
    float last = 0.0f;
    for (auto& t : clip->tracks)
        if (!t.keys.empty()) last = std::max(last, t.keys.back().time);
    for (auto& e : clip->events) last = std::max(last, e.time);
    clip->length = last;
    if (f.length) {
        FieldScope s(ctx, "length", &j["length"]);
        // A written length wins even when shorter than the content. With length 1, an event at 1.5
        // is never called, because playback time is held to the length.
        clip->length = time(f.length, ctx);
    }
    // A label for clips written inline; load() replaces it with the plain path for a clip that has
    // its own file.
    clip->source = ctx.file + "#" + clip->name;
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::load(const std::string& path, Engine& engine) {
    const std::string key = absoluteKey(path, engine);
    auto& c = cache<AnimationClip>();
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto clip = readWhole(path, engine, [](const json& j, LoadContext& ctx) { return fromJson(j, ctx); });
    // fromJson hands out a const clip, so a copy is made to set its source before it is shared.
    auto owned = std::make_shared<AnimationClip>(*clip);
    owned->source = path;
    c[key] = owned;
    return owned;
}

const std::string& AnimationController::clipName(std::size_t i) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return i < clips.size() && clips[i] ? clips[i]->name : none;
}

AnimationClipRef AnimationController::clip(const std::string& name) const {
    for (auto& c : clips)
        if (c && c->name == name) return c;
    return nullptr;
}

// Like the clip version, this can return a partly filled controller when problems are being
// collected.
std::shared_ptr<const AnimationController> AnimationController::fromJson(const json& j, LoadContext& ctx) {
    auto ctl = std::make_shared<AnimationController>();
    ControllerFile f;
    if (!readStruct(j, f, ctx, "a controller {\"clips\": [...]}")) return ctl;
    FieldScope s(ctx, "clips", j.contains("clips") ? &j["clips"] : nullptr);
    if (f.clips.empty()) ctx.fail("a controller lists at least one clip");
    for (std::size_t i = 0; i < f.clips.size(); ++i) {
        FieldScope e(ctx, "[" + std::to_string(i) + "]", f.clips[i].at);
        const json& c = f.clips[i].value;
        AnimationClipRef clip;
        if (c.is_string()) {
            // For a controller at "anim/hero.json", "./walk.json" becomes "anim/walk.json", while
            // "walk.json" stays as it is.
            std::string clipPath = c.get<std::string>();
            // "./x.json" and "../x.json" sit next to the controller file; other paths are from content/.
            if ((clipPath.rfind("./", 0) == 0 || clipPath.rfind("../", 0) == 0) && !ctx.file.empty())
                clipPath = (std::filesystem::path(ctx.file).parent_path() / clipPath).lexically_normal().string();
            try {
                clip = AnimationClip::load(clipPath, ctx.engineRef());
            } catch (const LoadError& err) {
                // The clip file's error is reported again at this entry, so the message shows
                // which controller asked for it.
                ctx.fail(err.what());
            }
        } else {
            const std::size_t before = ctx.problems ? ctx.problems->size() : 0;
            clip = AnimationClip::fromJson(c, ctx);
            // A clip with recorded problems may lack its name, so it is left out before the
            // duplicate test. The loop goes on to check the remaining clips.
            if (ctx.problems && ctx.problems->size() > before) continue;
        }
        // States are found by name and the first match wins, so a second clip of that name could
        // never be played.
        if (ctl->clip(clip->name)) ctx.fail("a second clip named \"" + clip->name + "\"");
        ctl->clips.push_back(std::move(clip));
    }
    return ctl;
}

std::shared_ptr<const AnimationController> AnimationController::load(const std::string& path, Engine& engine) {
    const std::string key = absoluteKey(path, engine);
    auto& c = cache<AnimationController>();
    if (auto it = c.find(key); it != c.end()) return it->second;
    auto loaded = readWhole(path, engine, [](const json& j, LoadContext& ctx) { return fromJson(j, ctx); });
    // Everyone who names this file shares one object, and checkController relies on that when it
    // compares addresses.
    auto owned = std::make_shared<AnimationController>(*loaded);
    owned->path = path;
    c[key] = owned;
    return owned;
}

void FieldCodec<AnimationControllerRef>::load(const json& j, AnimationControllerRef& v, LoadContext& ctx) {
    // Cleared first, so null or a failed load leaves no controller in place of the old one.
    v.reset();
    if (j.is_null()) return;
    if (j.is_string()) {
        try {
            v = AnimationController::load(j.get<std::string>(), ctx.engineRef());
        } catch (const LoadError& err) {
            ctx.fail(err.what());
        }
        return;
    }
    if (!j.is_object()) ctx.fail("expected a controller file or an inline controller, got " + codec::typeName(j));
    // An inline controller is not cached: each place that writes one gets its own object, copied
    // here so that its source JSON can be attached.
    auto ctl = std::make_shared<AnimationController>(*AnimationController::fromJson(j, ctx));
    ctl->inlineSource = j;
    v = std::move(ctl);
}

void FieldCodec<AnimationClipRef>::load(const json& j, AnimationClipRef& v, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (j.is_object()) {
        v = AnimationClip::fromJson(j, ctx);
        return;
    }
    if (!j.is_string()) ctx.fail("expected a clip file, \"CONTROLLER#clip\" or an inline clip, got " + codec::typeName(j));
    const std::string s = j.get<std::string>();
    try {
        // "anim/hero.json#run" loads the controller "anim/hero.json" and takes its clip "run";
        // without a '#' the whole string is a clip file.
        if (auto hash = s.find('#'); hash != std::string::npos) {
            auto ctl = AnimationController::load(s.substr(0, hash), ctx.engineRef());
            v = ctl->clip(s.substr(hash + 1));
            if (!v) ctx.fail("the controller " + s.substr(0, hash) + " has no clip \"" + s.substr(hash + 1) + "\"");
        } else {
            v = AnimationClip::load(s, ctx.engineRef());
        }
    } catch (const LoadError& err) {
        // The unknown-clip failure above is already about this file and passes unchanged. Errors
        // from the other file are reported again at this field.
        if (err.file == ctx.file) throw;
        ctx.fail(err.what());
    }
}

// ---------------------------------------------------------------------------------------------
// Playback

struct Animator::Pose {
    struct Entry {
        // A Ref and not a pointer, because the node may be destroyed between capture and restore.
        Ref<Node> node;
        Vec3 position, scale;
        Quat rotation;
        bool active;
        SpriteRef rendererSprite, imageSprite;
        // Kept per component, since one node can carry several colour targets with different
        // colours.
        std::vector<std::pair<Ref<Component>, Color>> colors;
    };
    std::vector<Entry> entries;
};

namespace {

const std::vector<AnimationClipRef>& noClips() {
    static const std::vector<AnimationClipRef> none;
    return none;
}

// Value of a track at time t: linear between keys, held before the first and after the last.
Vec4 sampleNumeric(const AnimationTrack& t, float time) {
    const auto& k = t.keys;
    // These two tests also guarantee that the search below finds a key on each side of the time.
    // The track must have at least one key.
    if (time <= k.front().time) return k.front().value;
    if (time >= k.back().time) return k.back().value;
    auto after = std::upper_bound(k.begin(), k.end(), time, [](float x, const AnimationKey& key) { return x < key.time; });
    auto before = after - 1;
    const float span = after->time - before->time;
    // With value 10 at time 1 and 20 at time 3, time 1.5 gives u = 0.25 and the value 12.5.
    const float u = span > 0.0f ? (time - before->time) / span : 1.0f;
    return glm::mix(before->value, after->value, u);
}

// Stepped properties take the last key at or before t (the first key before it starts).
const AnimationKey& sampleStep(const AnimationTrack& t, float time) {
    const auto& k = t.keys;
    // With keys at 0 and 1, time 0.99 still gives the first key and time 1 gives the second.
    auto after = std::upper_bound(k.begin(), k.end(), time, [](float x, const AnimationKey& key) { return x < key.time; });
    return after == k.begin() ? k.front() : *(after - 1);
}

}  // namespace

const std::vector<AnimationClipRef>& Animator::clips() const {
    return runtimeAnimatorController ? runtimeAnimatorController->clips : noClips();
}

std::vector<std::string> Animator::clipNames() const {
    std::vector<std::string> out;
    for (auto& c : clips()) out.push_back(c->name);
    return out;
}

bool Animator::hasState(const std::string& name) const {
    for (auto& c : clips())
        if (c->name == name) return true;
    return false;
}

// Returns null when nothing is at the path; callers then skip the track.
Node* Animator::resolve(const std::string& path) const {
    if (path.empty() || path == ".") return node();
    return node()->find(path);
}

ControllerSlot& ControllerSlot::operator=(AnimationControllerRef controller) {
    ref_ = std::move(controller);
    // A finished clip may have paused updates. Without this the animator would not notice the new
    // controller, which checkController only picks up when it next runs.
    owner_->resumeUpdates();
    return *this;
}

// Decides whether a finished clip may pause updates. Only a move of the animator's own node ends
// that pause on its own, so a clip that also holds a colour, a sprite or another node has to keep
// sampling. A clip without tracks qualifies.
bool Animator::movesOnlyOwnTransform(const AnimationClip& clip) {
    for (auto& t : clip.tracks) {
        if (!t.path.empty() && t.path != ".") return false;
        if (t.property != AnimatedProperty::LocalPosition && t.property != AnimatedProperty::LocalRotation &&
            t.property != AnimatedProperty::LocalScale)
            return false;
    }
    return true;
}

// clip_ is a bare pointer, so callers set clipHold_ first to keep the clip alive. Null means no
// state.
void Animator::enter(const AnimationClip* clip) {
    resumeUpdates();
    clip_ = clip;
    state_ = clip ? clip->name : std::string();
    stateTime_ = 0.0f;
    // Lets the first advance include events placed exactly at time 0.
    fresh_ = true;
    // Tells an advance or event loop still on the call stack that its clip is no longer current.
    ++serial_;
}

// Compares addresses, so assigning the same controller again restarts nothing. Before awake there
// is no pose and the check does nothing.
void Animator::checkController() {
    // A controller assigned by code after waking: take the pose of its nodes now, start over.
    if (!initialPose_ || runtimeAnimatorController.get() == poseFor_) return;
    capturePose();
    // With no current clip, the next advance enters the new controller's first clip, unless Play
    // picks another before that.
    clip_ = nullptr;
    clipHold_.reset();
    state_.clear();
}

// Playing the current state again restarts it from 0. Nodes change only at the next advance, and
// an unknown name leaves the state as it was apart from a warning.
void Animator::Play(const std::string& stateName) {
    checkController();
    for (auto& c : clips())
        if (c->name == stateName) {
            clipHold_ = c;
            enter(c.get());
            return;
        }
    engine().log().warning("Animator on " + node()->path() + ": no state \"" + stateName + "\"");
}

// A looping clip never finishes; a clip of length 0 that does not loop counts as finished as soon
// as it is entered.
bool Animator::isStateFinished() const { return clip_ && !clip_->loop && stateTime_ >= clip_->length; }

// Covers the nodes of every clip in the controller, not just the current one, so Rebind can undo
// whatever earlier states changed.
void Animator::capturePose() {
    auto pose = std::make_shared<Pose>();
    // Several tracks often target one node, which must be recorded once only.
    auto remember = [&](Node* n) {
        for (auto& e : pose->entries)
            if (e.node.get() == n) return;
        Pose::Entry e{Ref<Node>(n), n->localPosition(), n->localScale(), n->localRotation(), n->activeSelf(), nullptr, nullptr, {}};
        if (auto* sr = n->getComponent<SpriteRenderer>()) e.rendererSprite = sr->sprite;
        if (auto* im = n->getComponent<Image>()) e.imageSprite = im->sprite;
        for (auto& c : n->components())
            if (auto* ct = dynamic_cast<ColorTarget*>(c.get())) e.colors.emplace_back(Ref<Component>(c.get()), ct->tweenColor());
        pose->entries.push_back(std::move(e));
    };
    for (auto& clip : clips())
        for (auto& t : clip->tracks)
            if (Node* n = resolve(t.path)) remember(n);
    initialPose_ = std::move(pose);
    // Remembers which controller this pose belongs to, for the comparison in checkController.
    poseFor_ = runtimeAnimatorController.get();
}

void Animator::restorePose() {
    if (!initialPose_) return;
    for (auto& e : initialPose_->entries) {
        Node* n = e.node.get();
        if (!n) continue;
        n->setLocalPosition(e.position);
        n->setLocalRotation(e.rotation);
        n->setLocalScale(e.scale);
        if (auto* sr = n->getComponent<SpriteRenderer>()) sr->sprite = e.rendererSprite;
        if (auto* im = n->getComponent<Image>()) im->sprite = e.imageSprite;
        for (auto& [ref, color] : e.colors)
            if (auto* ct = dynamic_cast<ColorTarget*>(ref.get())) ct->setTweenColor(color);
        // Activation comes last, so an onEnable it triggers finds this node's values already
        // restored.
        if (n->activeSelf() != e.active) n->setActive(e.active);
    }
}

// After a controller change, the check captures the current pose, so the restore then puts back
// those values and not the ones from awake. With no clips the animator ends up without a state.
void Animator::Rebind() {
    checkController();
    restorePose();
    const auto& all = clips();
    clipHold_ = all.empty() ? nullptr : all.front();
    enter(clipHold_.get());
}

void Animator::awake() { capturePose(); }

void Animator::start() {
    // A state played before the first frame (by another behaviour's start) wins over the default.
    if (!clip_ && !clips().empty()) {
        clipHold_ = clips().front();
        enter(clipHold_.get());
    }
}

// A speed of 0 freezes the clip; a negative speed does too, since advance treats a negative step
// as 0.
void Animator::update() { advance(engine().time().deltaTime() * speed); }

// Fires events later than `from` and up to `to`, plus those exactly at `from` on request.
// Adjoining frames therefore never repeat one: an event at 0.5 fires in the step 0.4 to 0.5 and
// not in 0.5 to 0.6.
void Animator::fireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
    const unsigned serial = serial_;
    const std::string who = "Animation event of \"" + clip.name + "\" on " + node()->path();
    for (auto& e : clip.events) {
        if (e.time < from || e.time > to || (e.time == from && !includeFrom)) continue;
        callMethod(*node(), e.function, e.arg, who);
        if (serial_ != serial || isDestroyed()) return;  // the event played another state
    }
}

void Animator::advance(float dt) {
    checkController();
    // Reached when a controller was assigned after start, or when checkController has just cleared
    // the state.
    if (!clip_ && !clips().empty()) {
        clipHold_ = clips().front();
        enter(clipHold_.get());
    }
    const AnimationClip* clip = clip_;
    if (!clip) return;
    const AnimationClipRef keep = clipHold_;  // an event may switch the controller's state
    const unsigned serial = serial_;
    float from = stateTime_;
    float to = from + std::max(0.0f, dt);
    bool includeFrom = fresh_;
    fresh_ = false;
    // A looping clip of length 0 takes the other branch, because subtracting its length would
    // never bring the time down.
    if (clip->loop && clip->length > 0.0f) {
        // Each pass over the end fires the rest of the cycle, then starts over at 0.
        for (int guard = 0; to > clip->length && guard < 1000; ++guard) {
            // With length 1, going from 0.9 by 0.3 fires events after 0.9 up to 1, then leaves 0.2
            // and, below, fires those from 0 to 0.2, both ends included.
            fireEvents(*clip, from, clip->length, includeFrom);
            if (serial_ != serial || isDestroyed()) return;
            from = 0.0f;
            to -= clip->length;
            includeFrom = true;
        }
        // Only matters when the cap of 1000 passes was reached with time still left over.
        to = std::min(to, clip->length);
    } else {
        to = std::min(to, clip->length);
        // A freshly entered clip goes on even at its end, so a clip of length 0 still fires its
        // events and is sampled once.
        if (from >= clip->length && !includeFrom) {
            sample(*clip, clip->length);  // finished: hold the last pose
            // Sampling it again changes nothing until something else moves the node.
            if (movesOnlyOwnTransform(*clip)) pauseUpdatesUntilMoved();
            return;
        }
    }
    // Events run before sampling and before stateTime_ moves, so handlers see the previous pose
    // and time.
    fireEvents(*clip, from, to, includeFrom);
    // Sampling now would write the old clip's values over the state an event has just started.
    if (serial_ != serial || isDestroyed()) return;
    stateTime_ = to;
    sample(*clip, to);
}

void Animator::sample(const AnimationClip& clip, float t) {
    for (auto& track : clip.tracks) {
        // Looked up on each sample, so a node that is missing now is animated once it exists.
        Node* n = resolve(track.path);
        if (!n) continue;
        switch (track.property) {
            case AnimatedProperty::LocalPosition:
                n->setLocalPosition(Vec3(sampleNumeric(track, t)));
                break;
            case AnimatedProperty::LocalRotation:
                // Angles are blended one by one as plain numbers, not by the shortest turn: keys
                // 350 and 10 pass through 180.
                n->setLocalEulerAngles(Vec3(sampleNumeric(track, t)));
                break;
            case AnimatedProperty::LocalScale:
                n->setLocalScale(Vec3(sampleNumeric(track, t)));
                break;
            case AnimatedProperty::Color: {
                // Each colour target on the node receives the same colour.
                const Color c = sampleNumeric(track, t);
                for (auto& comp : n->components())
                    if (auto* ct = dynamic_cast<ColorTarget*>(comp.get())) ct->setTweenColor(c);
                break;
            }
            case AnimatedProperty::Sprite: {
                const SpriteRef& s = sampleStep(track, t).sprite;
                if (auto* sr = n->getComponent<SpriteRenderer>()) sr->sprite = s;
                if (auto* im = n->getComponent<Image>()) im->sprite = s;
                break;
            }
            case AnimatedProperty::Active: {
                const bool on = sampleStep(track, t).value.x > 0.5f;
                // Calls setActive only on a real change, not on every frame the key holds.
                if (n->activeSelf() != on) n->setActive(on);
                break;
            }
        }
    }
}

// Content refers to members by these strings, so a renamed member should keep its string here.
void Animator::describe(Fields<Animator>& f) {
    f.field("runtimeAnimatorController", &Animator::runtimeAnimatorController);
    f.field("speed", &Animator::speed);
    f.method("Play", &Animator::Play);
    f.method("Rebind", &Animator::Rebind);
}

PLAYSET_COMPONENT(Animator)

}  // namespace playset
