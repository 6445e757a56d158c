/*
 * Runs the game world: it owns the nodes and components, carries them through awake, enable,
 * start, update, disable and destroy, and swaps scenes. A call to frame() runs pending starts,
 * feeds time and input to the UI and physics, runs updates and timed work, then frees what was
 * destroyed. Destroying works in two steps: destroy() disables and marks at once, and endOfFrame()
 * calls onDestroy and releases the memory. Scenes and clones are built with their callbacks held
 * back, then woken together by bringToLife(). Calls that run behaviours first make their engine
 * the thread's current one, because statics are looked up through it.
 */
#include "engine/Engine.h"
#include "engine/services/TestAds.h"

#include <algorithm>
#include <stdexcept>

#include "engine/content/SceneLoader.h"

namespace playset {

namespace {
// Engines alive on this thread, oldest first, and the one whose code is running.
thread_local std::vector<Engine*> tLiveEngines;
thread_local Engine* tCurrentEngine = nullptr;

// Makes `e` the current engine for the length of a call into it, so the behaviours it runs see
// their own engine's statics even while another engine is alive.
class UseEngine {
public:
    // Saving the previous engine lets calls nest: if engine A's code calls into B, B is current
    // until that call returns or throws, and then A is again.
    explicit UseEngine(Engine* e) : saved_(tCurrentEngine) { tCurrentEngine = e; }
    ~UseEngine() { tCurrentEngine = saved_; }
    UseEngine(const UseEngine&) = delete;
    UseEngine& operator=(const UseEngine&) = delete;

private:
    Engine* saved_;
};
}  // namespace

Engine* Engine::current() { return tCurrentEngine; }

StaticStore* currentStaticStore() {
    Engine* e = Engine::current();
    // Null when no engine is current on this thread, so callers have to allow for that.
    return e ? &e->statics() : nullptr;
}

// Without a platform or audio device in the config the engine falls back to recording ones. The
// new engine stays current after construction, so code that runs outside any engine call sees the
// newest one.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      platform_(config_.platform ? config_.platform : std::make_shared<RecordingPlatform>()),
      audio_(config_.audio ? config_.audio : std::make_shared<RecordingAudioDevice>()),
      assets_(config_.contentDir),
      scheduler_(time_),
      screen_(config_.screen) {
    settings_ = config_.settingsFile.empty() ? std::make_unique<Settings>()
                                             : std::make_unique<Settings>(config_.settingsFile);
    if (!settings_->loadError().empty()) log_.warning(settings_->loadError());
    dataDir_ = config_.dataDir.empty() ? defaultDataDirectory() : config_.dataDir;
    const auto projectFile = config_.contentDir / "project.json";
    if (std::filesystem::exists(projectFile)) project_ = Project::load(projectFile);
    physics_ = std::make_unique<Physics>(*this);
    ui_ = std::make_unique<UI>(*this);
    if (config_.ads) {
        ads_ = config_.ads;
    } else {
        auto test = std::make_shared<TestAdsSdk>();
        test->adsEnabled = config_.adsEnabled;
        ads_ = test;
    }
    // Attached last of the services, when settings, project, physics and UI already exist, since
    // the ads object is handed the whole engine.
    ads_->attach(*this);
    tLiveEngines.push_back(this);
    tCurrentEngine = this;
}

Engine::~Engine() {
    {
        UseEngine use(this);
        // Everything gets its disable and destroy steps, so events lose our subscribers.
        unloadScene();
        // Loops over a copy, because destroy() detaches each root and so erases it from
        // persistentRoots_ during the loop.
        for (Node* r : std::vector<Node*>(persistentRoots_)) destroy(r);
        endOfFrame();
        ui_.reset();
        physics_.reset();
        // destroy() refuses template masters, so they are discarded directly here, without
        // callbacks.
        for (auto& [name, t] : templates_) discardUnborn(t);
    }
    std::erase(tLiveEngines, this);
    // Falls back to the newest engine still alive, or to null when this was the last one.
    if (tCurrentEngine == this) tCurrentEngine = tLiveEngines.empty() ? nullptr : tLiveEngines.back();
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

Component* Engine::addComponent(Node* node, std::unique_ptr<Component> c, const TypeInfo* type) {
    // The component is stored and numbered in every case, but it wakes here only if nothing holds
    // the lifecycle back and its node is live and active. Otherwise a later bringToLife() on its
    // node has to do it.
    UseEngine use(this);
    Component* raw = c.get();
    raw->node_ = node;
    raw->type_ = type;
    raw->sequence_ = nextSequence_++;
    node->attachComponent(std::move(c));
    if (raw->wantsUpdate()) updatables_.push_back(raw);
    if (lifecycleSuspended_ == 0 && !node->isPrefab_ && node->activeInHierarchy() && !node->isDestroyed())
        bringToLife(std::vector<Component*>{raw});
    return raw;
}

void Engine::bringToLife(Node* root) {
    if (lifecycleSuspended_ > 0 || root->isPrefab_) return;
    std::vector<Component*> list;
    root->walk([&](Node* n) {
        for (auto& c : n->components_) list.push_back(c.get());
    }, false);
    bringToLife(list);
}

// Works in two passes, so that every awake comes before the first enable. For A and B the order is
// A.awake, B.awake, A.onEnable, B.onEnable, and an onEnable may rely on its neighbours being
// awake. The Ref entries read as null once a component is gone, which lets callbacks destroy
// others in the list.
void Engine::bringToLife(const std::vector<Component*>& list) {
    UseEngine use(this);
    // Each phase re-checks: an earlier callback may have destroyed or deactivated things.
    std::vector<Ref<Component>> refs(list.begin(), list.end());
    for (auto& r : refs) {
        Component* c = r.get();
        if (!c || c->awoken_ || !c->node_->activeInHierarchy()) continue;
        // Set before the call, so that an awake which leads back into bringToLife() does not wake
        // the same component twice.
        c->awoken_ = true;
        c->awake();
    }
    for (auto& r : refs) {
        Component* c = r.get();
        if (c && c->awoken_ && c->enabled_ && !c->enableNotified_ && c->node_->activeInHierarchy()) enableComponent(c);
    }
}

void Engine::enableComponent(Component* c) {
    UseEngine use(this);
    // This flag pairs the callbacks: onDisable runs only after an onEnable, and a second disable
    // does nothing.
    c->enableNotified_ = true;
    c->onEnable();
    // Start is queued for runStarts() and not called here. startQueued_ keeps a component that is
    // disabled and enabled again before its start from entering the queue twice.
    if (!c->started_ && !c->startQueued_ && !c->isDestroyed()) {
        c->startQueued_ = true;
        startQueue_.emplace_back(c);
    }
}

void Engine::disableComponent(Component* c) {
    UseEngine use(this);
    if (!c->enableNotified_) return;
    c->enableNotified_ = false;
    c->onDisable();
}

void Engine::putToSleep(Node* root) {
    UseEngine use(this);
    std::vector<Ref<Component>> list;
    root->walk([&](Node* n) {
        for (auto& c : n->components_) list.emplace_back(c.get());
    });
    // Scheduled work stops for every component in the list, but onDisable goes only to those whose
    // node is now inactive. The null check covers components lost to an earlier onDisable.
    for (auto& r : list) {
        Component* c = r.get();
        if (!c) continue;
        scheduler_.stopAll(c);
        if (!c->node_->activeInHierarchy()) disableComponent(c);
    }
}

void Engine::runStarts() {
    while (!startQueue_.empty()) {
        // The queue is moved out first, because a start() may enable components and append to
        // startQueue_, which would upset a loop over it. The outer loop then picks those up, and
        // ends once a round queues nothing new.
        auto queue = std::move(startQueue_);
        startQueue_.clear();
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            // Cleared even when the start is skipped below, or enableComponent() would take the
            // component for queued and it would never start.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;  // queued again when enabled
            c->started_ = true;
            c->start();
        }
        // Starts that enabled further components run those starts too, before any update.
    }
}

void Engine::runUpdates() {
    // The count is taken up front and entries are reached by index, since an update may add
    // components and make the vector reallocate. With 10 entries and 2 added on the way, indexes 0
    // to 9 run now and the new ones wait for the next frame, after their start.
    const std::size_t count = updatables_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updatables_[i];
        if (c->started_ && c->enableNotified_ && !c->isDestroyed() && c->node_->activeInHierarchy()) c->update();
    }
}

void Engine::runOverlay() {
    // The overlay is rebuilt from nothing each frame, so a component has to add its quads again
    // every time.
    overlay_.quads.clear();
    const std::size_t count = updatables_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updatables_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->onOverlay(overlay_);
    }
}

void Engine::frame(float delta) {
    UseEngine use(this);
    runStarts();  // objects of a scene loaded at the end of the last frame start before anything runs
    time_.advance(delta);
    inputDevice_.sample(input_);
    ui_->update(input_);
    physics_->update(delta);
    physics_->updatePointer(input_);
    // UI and physics callbacks may have enabled components; their starts run here so that they can
    // join this frame's updates. Components enabled during the updates start in the next frame.
    runStarts();
    runUpdates();
    scheduler_.tick();
    ads_->tick(delta);
    tweens_.tick(delta);
    runOverlay();
    endOfFrame();
}

// ---------------------------------------------------------------------------------------------
// Nodes

Node* Engine::createNode(const std::string& name, Node* parent) {
    auto owned = std::unique_ptr<Node>(new Node(*this));
    Node* n = owned.get();
    n->name = name;
    // nodes_ holds the ownership; the pointers in parents, root lists and callers are plain ones,
    // valid until freeNode() erases the entry.
    nodes_.emplace(n, std::move(owned));
    if (parent) {
        n->parent_ = parent;
        parent->children_.push_back(n);
        // A child takes over the template mark, so a whole template tree stays out of the
        // lifecycle.
        n->isPrefab_ = parent->isPrefab_;
        n->refreshActiveInHierarchy(parent->activeInHierarchy_);
    } else {
        attachRoot(n);
    }
    return n;
}

void Engine::attachRoot(Node* n) {
    n->parent_ = nullptr;
    if (n->isPrefab_) return;  // template masters are nobody's roots
    if (n->persistent_) persistentRoots_.push_back(n);
    else roots_.push_back(n);
}

void Engine::detach(Node* n) {
    if (n->parent_) {
        auto& c = n->parent_->children_;
        c.erase(std::remove(c.begin(), c.end(), n), c.end());
        n->parent_ = nullptr;
        // Persistence belongs to roots. A node that leaves a parent starts afresh, and
        // attachRoot() would list it with the scene's roots.
        n->persistent_ = false;
    } else if (!unloading_) {  // an unload drops its roots in one pass at the end
        roots_.erase(std::remove(roots_.begin(), roots_.end(), n), roots_.end());
        persistentRoots_.erase(std::remove(persistentRoots_.begin(), persistentRoots_.end(), n), persistentRoots_.end());
    }
}

void Engine::dontDestroyOnLoad(Node* n) {
    // Acts on the root, so asking for a child keeps its whole tree. Moving the root out of roots_
    // is what saves it, as unloadScene() destroys just that list.
    Node* r = n->root();
    if (r->persistent_ || r->isPrefab_) return;
    roots_.erase(std::remove(roots_.begin(), roots_.end(), r), roots_.end());
    r->persistent_ = true;
    persistentRoots_.push_back(r);
}

namespace {
// First pass of a clone: it makes the nodes and components and records each source with its copy
// in ctx.remap. Field values wait until the whole tree exists, so a field in the first child that
// refers to the second child already finds its counterpart in the map.
void cloneShape(Engine& engine, const Node* src, Node* dst, CopyContext& ctx,
                std::vector<std::pair<const Component*, Component*>>& pairs) {
    dst->tag = src->tag;
    dst->layer = src->layer;
    dst->setLocalPosition(src->localPosition());
    dst->setLocalRotation(src->localRotation());
    dst->setLocalScale(src->localScale());
    ctx.remap[src] = dst;
    for (auto& c : src->components()) {
        const TypeInfo* type = c->typeInfo();
        if (!type) throw std::logic_error("cannot copy " + src->path() + ": a component of an unregistered type");
        Component* copy = engine.addComponent(dst, type->create(), type);
        copy->setEnabled(c->enabled());
        ctx.remap[c.get()] = copy;
        pairs.emplace_back(c.get(), copy);
    }
    for (Node* child : src->children()) {
        Node* d = engine.createNode(child->name, dst);
        d->setActive(child->activeSelf());
        cloneShape(engine, child, d, ctx, pairs);
    }
}
}  // namespace

Node* Engine::instantiate(const Node* original, Node* parent) {
    UseEngine use(this);
    // A counter and not a flag, because the overload below also holds it around this call. While
    // it is above zero, addComponent() and bringToLife() call no awake, so nothing wakes with half
    // its fields copied.
    ++lifecycleSuspended_;
    CopyContext ctx;
    std::vector<std::pair<const Component*, Component*>> pairs;
    // Made without a parent, so the copy does not take over a template's prefab mark and can come
    // to life.
    Node* copy = createNode(original->name, nullptr);
    copy->setActive(original->activeSelf());
    try {
        cloneShape(*this, original, copy, ctx, pairs);
        for (auto& [src, dst] : pairs)
            for (auto& f : src->typeInfo()->fields) f.copy(*dst, *src, ctx);
    } catch (...) {
        --lifecycleSuspended_;
        discardUnborn(copy);
        throw;
    }
    if (parent) copy->setParent(parent, false);
    --lifecycleSuspended_;
    if (copy->activeInHierarchy()) bringToLife(copy);
    return copy;
}

Node* Engine::instantiate(const Node* original, const Vec3& position, const Quat& rotation, Node* parent) {
    // Raises the count to 1 and the inner call to 2. When that drops back to 1 its bringToLife()
    // still returns early, so awake first runs below, with position, rotation and parent already
    // set.
    ++lifecycleSuspended_;
    Node* copy = nullptr;
    try {
        copy = instantiate(original, nullptr);
    } catch (...) {
        --lifecycleSuspended_;
        throw;
    }
    copy->setPosition(position);
    copy->setRotation(rotation);
    if (parent) copy->setParent(parent, true);
    --lifecycleSuspended_;
    if (copy->activeInHierarchy()) bringToLife(copy);
    return copy;
}

bool Engine::hasTemplate(const std::string& name) const {
    if (templates_.count(name)) return true;
    // A name has to be a plain file name: "Ball" leads to templates/Ball.json, while "a/b" or
    // "../Ball" is refused before the disk is asked.
    if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    return std::filesystem::is_regular_file(config_.contentDir / "templates" / (name + ".json"));
}

Node* Engine::templateNode(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    if (!hasTemplate(name)) throw LoadError("templates/" + name, "", "", "not a template name");
    const std::string label = "templates/" + name + ".json";
    if (templateInProgress(name)) throw LoadError(label, "", "", "the template contains itself: " + templateChain(name));
    templatesInProgress_.push_back(name);
    // Takes the name off again on return and on a throw alike; left behind, it would make the next
    // request for this template look like a loop.
    struct Pop {
        std::vector<std::string>& v;
        ~Pop() { v.pop_back(); }
    } pop{templatesInProgress_};
    SceneLoader loader(*this);
    Node* master = loader.loadTemplate(config_.contentDir / "templates" / (name + ".json"), label);
    // Cached only after a complete load, so a failed template is read anew at the next request.
    templates_[name] = master;
    return master;
}

bool Engine::templateInProgress(const std::string& name) const {
    return std::find(templatesInProgress_.begin(), templatesInProgress_.end(), name) != templatesInProgress_.end();
}

// Starts at the first use of the name and leaves out what led there. With X, A, B in progress and
// A asked for again, the result is "A -> B -> A".
std::string Engine::templateChain(const std::string& name) const {
    std::string chain;
    auto it = std::find(templatesInProgress_.begin(), templatesInProgress_.end(), name);
    for (; it != templatesInProgress_.end(); ++it) chain += *it + " -> ";
    return chain + name;
}

void Engine::destroy(Node* node) {
    UseEngine use(this);
    if (!node || node->isDestroyed()) return;
    if (node->isPrefab_) return;  // template masters live as long as the engine
    // Disable steps run now, so subscribers leave process-wide events at once.
    std::vector<Node*> subtree;
    node->walk([&](Node* n) { subtree.push_back(n); });
    for (Node* n : subtree)
        for (auto& c : n->components_) {
            scheduler_.stopAll(c.get());
            if (!c->isDestroyed()) disableComponent(c.get());
        }
    if (node->isDestroyed()) return;  // a disable step destroyed it already
    detach(node);
    for (Node* n : subtree) {
        for (auto& c : n->components_) c->markDestroyed();
        n->markDestroyed();
    }
    // Only the top node is queued; endOfFrame() reaches the rest of the subtree by walking it.
    doomedNodes_.push_back(node);
}

void Engine::destroy(Component* c) {
    UseEngine use(this);
    if (!c || c->isDestroyed()) return;
    Node* n = c->node_;
    scheduler_.stopAll(c);
    disableComponent(c);
    if (c->isDestroyed()) return;
    c->markDestroyed();
    auto& list = n->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it == list.end()) return;
    // Ownership moves to the doomed list and the object lives on until endOfFrame(), so a
    // component can destroy itself from within its own method.
    doomedComponents_.push_back(std::move(*it));
    list.erase(it);
}

void Engine::freeNode(Node* node) {
    for (Node* c : node->children_) freeNode(c);
    node->children_.clear();
    nodes_.erase(node);
}

void Engine::freeNodes(const std::vector<Node*>& subtrees) {
    // Nodes are marked first, and the moved-node lists are then filtered in one pass, and only if
    // some node is in one. This has to come before freeNode(), or those lists would keep dangling
    // pointers.
    bool listed = false;
    for (Node* r : subtrees)
        r->walk([&](Node* n) {
            n->freeing_ = true;
            listed = listed || n->movedIn_ != 0;
        });
    if (listed)
        for (MovedNodes* l : movedLists_)
            if (l) std::erase_if(l->nodes_, [](Node* n) { return n->freeing_; });
    for (Node* r : subtrees) freeNode(r);
}

void Engine::discardUnborn(Node* node) {
    // Never brought to life: no callbacks, just memory.
    if (!node->isPrefab_) detach(node);
    std::vector<Component*> comps;
    node->walk([&](Node* n) { for (auto& c : n->components_) comps.push_back(c.get()); });
    // addComponent() lists updatable components even while the lifecycle is held back, so they
    // must leave the list before their memory goes.
    std::erase_if(updatables_, [&](Component* c) { return std::find(comps.begin(), comps.end(), c) != comps.end(); });
    freeNodes({node});
}

void Engine::endOfFrame() {
    UseEngine use(this);
    // An onDestroy may destroy more objects. The lists are moved out for each round, and the loop
    // repeats until a round adds nothing.
    while (!doomedNodes_.empty() || !doomedComponents_.empty()) {
        auto nodes = std::move(doomedNodes_);
        doomedNodes_.clear();
        auto comps = std::move(doomedComponents_);
        doomedComponents_.clear();
        for (auto& c : comps)
            if (c->awoken_) c->onDestroy();
        std::vector<Component*> dead;
        for (auto& c : comps) dead.push_back(c.get());
        for (Node* n : nodes)
            n->walk([&](Node* x) {
                for (auto& c : x->components_) {
                    dead.push_back(c.get());
                    if (c->awoken_) c->onDestroy();
                }
            });
        // Sorted so that the purge of updatables_ needs a binary search per entry instead of a
        // scan of all the dead. It must run before the nodes are freed, as updatables_ holds plain
        // pointers.
        std::sort(dead.begin(), dead.end());
        std::erase_if(updatables_, [&](Component* c) { return std::binary_search(dead.begin(), dead.end(), c); });
        freeNodes(nodes);
        comps.clear();
    }
    if (pendingScene_) {
        const int index = *pendingScene_;
        // Cleared before the load, so a request made by the new scene's awake steps is kept for a
        // later frame, and a failed load is not tried again.
        pendingScene_.reset();
        try {
            loadSceneNow(index);
        } catch (const std::exception& e) {
            log_.error(std::string("scene load failed: ") + e.what());
        }
    }
}

Node* Engine::find(const std::string& nameOrPath) const {
    if (!nameOrPath.empty() && nameOrPath[0] == '/') {
        Node* n = nodeAtPath(nameOrPath);
        // nodeAtPath() also returns inactive nodes, so they are filtered out here.
        return n && n->activeInHierarchy() ? n : nullptr;
    }
    Node* found = nullptr;
    for (Node* r : roots()) {
        r->walk([&](Node* n) { if (!found && n->name == nameOrPath) found = n; }, false);
        if (found) break;
    }
    return found;
}

Node* Engine::nodeAtPath(const std::string& path) const {
    std::string_view p(path);
    if (!p.empty() && p[0] == '/') p.remove_prefix(1);
    // For "/House/Door/Knob" the root name is "House" and "Door/Knob" is looked up below it. Roots
    // may share a name, so a miss under one goes on to the next.
    auto slash = p.find('/');
    std::string_view first = p.substr(0, slash);
    for (Node* r : roots()) {
        if (r->name != first) continue;
        if (slash == std::string_view::npos) return r;
        if (Node* n = r->find(p.substr(slash + 1))) return n;
    }
    return nullptr;
}

Node* Engine::findWithTag(const std::string& tag) const {
    Node* found = nullptr;
    for (Node* r : roots()) {
        r->walk([&](Node* n) { if (!found && n->tag == tag) found = n; }, false);
        if (found) break;
    }
    return found;
}

std::vector<Node*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<Node*> out;
    for (Node* r : roots()) r->walk([&](Node* n) { if (n->tag == tag) out.push_back(n); }, false);
    return out;
}

// Returns a copy, scene roots before persistent ones, so callers may create or destroy roots while
// looping. During an unload the destroyed roots are still in roots_ and are left out here.
std::vector<Node*> Engine::roots() const {
    std::vector<Node*> all = roots_;
    if (unloading_) std::erase_if(all, [](Node* n) { return n->isDestroyed(); });
    all.insert(all.end(), persistentRoots_.begin(), persistentRoots_.end());
    return all;
}

// An active camera tagged MainCamera wins at once; otherwise the first active one found is used,
// or null if there is none.
Camera* Engine::mainCamera() const {
    Camera* first = nullptr;
    for (Node* r : roots()) {
        for (Camera* c : r->getComponentsInChildren<Camera>()) {
            if (!c->isActiveAndEnabled()) continue;
            if (c->node()->tag == "MainCamera") return c;
            if (!first) first = c;
        }
    }
    return first;
}

std::vector<Renderer*> Engine::sortedRenderers() const {
    std::vector<Renderer*> list;
    for (Node* r : roots())
        for (Renderer* x : r->getComponentsInChildren<Renderer>())
            if (x->enabled()) list.push_back(x);
    // Orders by layer index, then sorting order, then creation sequence, so equal settings still
    // give a stable order. Layer 0 with order 5 comes before layer 1 with order -2. The layer
    // index is looked up once per renderer, not at each comparison.
    std::vector<std::tuple<int, int, unsigned long long, Renderer*>> keyed;
    keyed.reserve(list.size());
    for (Renderer* x : list)
        keyed.emplace_back(project_.sortingLayerIndex(x->sortingLayerName), x->sortingOrder, x->creationSequence(), x);
    std::sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) {
        if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
        return std::get<2>(a) < std::get<2>(b);
    });
    std::vector<Renderer*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) out.push_back(std::get<3>(k));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::loadScene(int buildIndex) { pendingScene_ = buildIndex; }

void Engine::loadSceneNow(int buildIndex) {
    // The range checks come first because they guard the indexing. With 8 scenes, -1 and 8 are
    // refused, and so is an entry whose path is empty.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(project_.scenes.size()) || project_.scenes[buildIndex].empty())
        throw LoadError("project.json", "", "scenes", "no scene at build index " + std::to_string(buildIndex));
    loadSceneFile(config_.contentDir / project_.scenes[buildIndex], buildIndex);
}

void Engine::loadSceneFile(const std::filesystem::path& file, int buildIndex) {
    // Error messages name the file relative to the content folder, such as scenes/a.json. A file
    // outside it would give a label starting with "..", so its full path is used instead.
    std::string label = file.lexically_relative(config_.contentDir).generic_string();
    if (label.empty() || label.rfind("..", 0) == 0) label = file.string();
    std::string text;
    try {
        text = readFileBytes(file);
    } catch (const std::exception& e) {
        throw LoadError(label, "", "", "cannot read the file");
    }
    SourceMap source;
    json j;
    try {
        j = parseJsonText(text, &source);
    } catch (const JsonSyntaxError& e) {
        throw LoadError(label, "", "", "not valid JSON: " + e.reason, e.pos);
    }
    SceneLoader loader(*this);
    std::string name;
    // The new scene is built completely before commitScene() unloads the old one, so a broken file
    // leaves the running scene as it was.
    std::vector<Node*> built = loader.buildScene(j, label, name, &source);  // throws; nothing kept
    commitScene(std::move(built), name, buildIndex);
}

void Engine::loadSceneFromJson(const json& scene, const std::string& fileLabel, int buildIndex) {
    UseEngine use(this);
    SceneLoader loader(*this);
    std::string name;
    std::vector<Node*> built = loader.buildScene(scene, fileLabel, name);  // throws; nothing kept
    commitScene(std::move(built), name, buildIndex);
}

void Engine::unloadScene() {
    {
        // Removing each root from the list one by one would cost the list's length per root.
        const std::vector<Node*> doomed = roots_;
        // Makes detach() leave the root lists alone; the destroyed roots are dropped together
        // below.
        unloading_ = true;
        for (Node* r : doomed) destroy(r);
        unloading_ = false;
        std::erase_if(roots_, [](Node* n) { return n->isDestroyed(); });
    }
    while (!doomedNodes_.empty() || !doomedComponents_.empty()) {
        // endOfFrame() would load a waiting scene in the middle of this unload, so the request is
        // set aside and put back afterwards.
        const auto pending = pendingScene_;
        pendingScene_.reset();
        endOfFrame();
        pendingScene_ = pending;
    }
}

void Engine::commitScene(std::vector<Node*> built, const std::string& name, int index) {
    unloadScene();
    // The old scene's singletons and locks went with it; the new scene's creation steps set their own.
    statics_.clearScene();
    // Stale starts of the old scene have gone with it.
    std::erase_if(startQueue_, [](const Ref<Component>& r) { return !r; });
    // Roots, scene name and index are all in place before the first awake, so searches and queries
    // made there see the new scene.
    for (Node* n : built) attachRoot(n);
    sceneName_ = name;
    sceneIndex_ = index;
    for (Node* n : built) n->refreshActiveInHierarchy(true);
    // Scene start: every awake, then every enable, in hierarchy order over the whole scene.
    std::vector<Component*> all;
    for (Node* r : built)
        r->walk([&](Node* n) { for (auto& c : n->components_) all.push_back(c.get()); }, false);
    bringToLife(all);
}

void Engine::quitting() {
    // Raised at most once per engine, however often quitting is reported.
    if (quitRaised_) return;
    quitRaised_ = true;
    applicationQuitting.raise();
}

}  // namespace playset
