#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Event.h"
#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/content/Project.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/services/Ads.h"
#include "engine/scene/Statics.h"
#include "engine/services/Services.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"

namespace playset {

struct ScreenSize {
    int width = 1200;
    int height = 800;
};

struct EngineConfig {
    std::filesystem::path contentDir = PLAYSET_CONTENT_DIR;
    std::filesystem::path dataDir;       // empty: the per-user default
    std::filesystem::path settingsFile;  // empty: in memory only (tests); the game passes the default
    std::uint32_t seed = 5489u;
    std::shared_ptr<Platform> platform;    // none: a recording one
    std::shared_ptr<AudioDevice> audio;    // none: a recording one
    std::shared_ptr<AdsSdk> ads;           // none: the test SDK (TestAdsSdk)
    bool adsEnabled = true;                // false: every ad load fails, saying ads are off
    ScreenSize screen;
};

// The engine: owns every node, the services and the frame loop. One frame (frame()):
//   1 input is sampled, UI buttons see the pointer
//   2 fixed-step physics, trigger and collision callbacks
//   3 collider press / drag / release callbacks
//   4 start() of components new since the last frame, then update() of every running behaviour
//   5 timed sequences and delayed calls resume
//   6 tweens advance; their completion steps run
//   7 the screen overlay pass (drawing itself is the backend's, between 6 and 7)
//   8 deferred destruction; a requested scene load happens here
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose code is running; outside every engine's calls, the newest engine alive.
    // Per-scene and per-engine statics (PerScene, PerEngine) live in its store.
    static Engine* current();
    StaticStore& statics() { return statics_; }

    // --- services --------------------------------------------------------------------------
    Time& time() { return time_; }
    Input& input() { return input_; }
    InputDevice& inputDevice() { return inputDevice_; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    Settings& settings() { return *settings_; }
    Platform& platform() { return *platform_; }
    AudioDevice& audio() { return *audio_; }
    AdsSdk& ads() { return *ads_; }
    Assets& assets() { return assets_; }
    const Project& project() const { return project_; }
    Tweens& tweens() { return tweens_; }
    Scheduler& scheduler() { return scheduler_; }
    Physics& physics() { return *physics_; }
    UI& ui() { return *ui_; }
    Overlay& overlay() { return overlay_; }
    const std::filesystem::path& dataDirectory() const { return dataDir_; }
    ScreenSize& screen() { return screen_; }
    const ScreenSize& screen() const { return screen_; }
    const EngineConfig& config() const { return config_; }

    // --- scenes ----------------------------------------------------------------------------
    // Loads at the end of the current frame. A scene that fails to load is logged; the old
    // scene stays. Replacing a scene: the old scene's disable and destroy steps, then every
    // PerScene static back to its initial value, then the new scene's creation steps.
    void loadScene(int buildIndex);
    // Loads now (before the first frame, tools, tests). Throws LoadError; the old scene stays.
    void loadSceneNow(int buildIndex);
    void loadSceneFromJson(const json& scene, const std::string& fileLabel, int buildIndex = -1);
    void loadSceneFile(const std::filesystem::path& file, int buildIndex = -1);
    const std::string& activeSceneName() const { return sceneName_; }
    int activeSceneIndex() const { return sceneIndex_; }
    bool sceneLoadPending() const { return pendingScene_.has_value(); }

    // --- nodes -----------------------------------------------------------------------------
    Node* createNode(const std::string& name, Node* parent = nullptr);
    // A copy of a node and its subtree (a scene node or a template), with every component and
    // field; references into the copied subtree point into the copy. Local transform kept.
    Node* instantiate(const Node* original, Node* parent = nullptr);
    Node* instantiate(const Node* original, const Vec3& worldPosition, const Quat& worldRotation,
                      Node* parent = nullptr);
    // The master of content/templates/NAME.json (loaded once; never runs itself). Throws LoadError.
    Node* templateNode(const std::string& name);
    // Is there a template of that name (a plain name, inside content/templates)?
    bool hasTemplate(const std::string& name) const;
    // Is that template being built right now (so a copy of it inside itself would never end)?
    bool templateInProgress(const std::string& name) const;
    // "a -> b -> a": the templates being built, ending with `name` again.
    std::string templateChain(const std::string& name) const;
    // Deferred to the end of the frame; references test as none at once.
    void destroy(Node* node);
    void destroy(Component* component);
    void dontDestroyOnLoad(Node* node);

    // Active nodes only. A name with a leading '/' is a path from the root.
    Node* find(const std::string& nameOrPath) const;
    Node* findWithTag(const std::string& tag) const;
    std::vector<Node*> findAllWithTag(const std::string& tag) const;
    template <class T> T* findObjectOfType(bool includeInactive = false) const;
    template <class T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    // Scene roots, then the roots that survive scene loads.
    std::vector<Node*> roots() const;
    // Any node, active or not, by path ("/A/B").
    Node* nodeAtPath(const std::string& path) const;

    Camera* mainCamera() const;
    int sortingLayerIndex(const std::string& name) const { return project_.sortingLayerIndex(name); }
    // Active, enabled renderers in drawing order.
    std::vector<Renderer*> sortedRenderers() const;

    // --- frame -----------------------------------------------------------------------------
    void frame(float delta);

    // The game is closing (window closed, quit, end of a run): raised once, before anything is
    // torn down, so what a child arranged can still be kept.
    Event<> applicationQuitting;
    void quitting();

    // Component creation, used by Node::addComponent and the loader.
    Component* addComponent(Node* node, std::unique_ptr<Component> c, const TypeInfo* type);

private:
    friend class Node;
    friend class Component;
    friend class SceneLoader;
    friend class MovedNodes;

    // Runs awake (all), then onEnable (all), then queues start, over the active part of a subtree.
    void bringToLife(Node* root);
    void bringToLife(const std::vector<Component*>& components);
    // The subtree went from active to inactive: onDisable and stop sequences.
    void putToSleep(Node* root);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void runStarts();
    void runUpdates();
    void runOverlay();
    void endOfFrame();
    void freeNode(Node* node);
    // Frees whole subtrees, first taking their nodes off every moved-node list.
    void freeNodes(const std::vector<Node*>& subtrees);
    void detach(Node* node);
    void attachRoot(Node* node);
    void unloadScene();
    // Replaces the scene by already built roots (the atomic step of a load).
    void commitScene(std::vector<Node*> roots, const std::string& name, int index);
    void discardUnborn(Node* node);

    EngineConfig config_;
    StaticStore statics_;  // first in, last out: destroy steps still reach the engine's statics
    Time time_;
    Input input_;
    InputDevice inputDevice_;
    Log log_;
    Random random_;
    std::unique_ptr<Settings> settings_;
    std::shared_ptr<Platform> platform_;
    std::shared_ptr<AudioDevice> audio_;
    std::shared_ptr<AdsSdk> ads_;
    Assets assets_;
    Project project_;
    Scheduler scheduler_;
    Tweens tweens_;
    std::unique_ptr<Physics> physics_;
    std::unique_ptr<UI> ui_;
    Overlay overlay_;
    std::filesystem::path dataDir_;
    ScreenSize screen_;

    std::unordered_map<Node*, std::unique_ptr<Node>> nodes_;  // ownership of every node
    MovedNodes* movedLists_[8] = {};  // the moved-node subscriptions, by bit
    std::uint8_t movedMask_ = 0;      // the bits in use
    std::vector<Node*> roots_;
    bool unloading_ = false;  // roots being destroyed by an unload stay listed until it ends
    std::vector<Node*> persistentRoots_;
    std::map<std::string, Node*> templates_;
    std::vector<std::string> templatesInProgress_;
    std::vector<Component*> updatables_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Node*> doomedNodes_;
    std::vector<std::unique_ptr<Component>> doomedComponents_;
    int lifecycleSuspended_ = 0;
    unsigned long long nextSequence_ = 1;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::optional<int> pendingScene_;
    bool quitRaised_ = false;  // any index, even a bad one: the load reports it
};

// ------------------------------------------------------------------------------------------------

template <class T>
T* Node::addComponent() {
    const TypeInfo* type = ComponentTypes::instance().byType(typeid(T));
    return static_cast<T*>(engine_->addComponent(this, std::unique_ptr<Component>(new T()), type));
}

template <class T>
T* Engine::findObjectOfType(bool includeInactive) const {
    for (Node* r : roots())
        if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (Node* r : roots()) {
        auto v = r->getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

}  // namespace playset
