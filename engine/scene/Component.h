#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/scene/Ref.h"

namespace playset {

class Engine;
class Node;
class Collider2D;
struct Collision2D;
class Overlay;
struct TypeInfo;

// Something attached to a node. Every component has the full set of hooks; the engine calls them
// at the fixed moments of the frame (see Engine::frame). Components are created by the engine
// (Node::addComponent, scene loading, template copies), never with new.
class Component : public Object {
public:
    ~Component() override = default;

    Node* node() const { return node_; }
    Engine& engine() const;

    // The own enabled flag; the component runs while it is enabled and its node is active.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The registered type name ("SpriteRenderer", "Interactable"); empty for unregistered types.
    const std::string& typeName() const;
    const TypeInfo* typeInfo() const { return type_; }

    // --- lifecycle -------------------------------------------------------------------------
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // --- pointer presses on this node's collider ------------------------------------------
    virtual void onPointerDown() {}
    virtual void onPointerDrag() {}
    virtual void onPointerUp() {}

    // --- contacts (delivered after the physics step) --------------------------------------
    virtual void onTriggerEnter(Collider2D& /*other*/) {}
    virtual void onTriggerStay(Collider2D& /*other*/) {}
    virtual void onTriggerExit(Collider2D& /*other*/) {}
    virtual void onCollisionEnter(const Collision2D& /*collision*/) {}

    // --- the screen overlay pass, after drawing -------------------------------------------
    virtual void onOverlay(Overlay& /*overlay*/) {}

    // Shortcuts to the owner's lookups.
    template <class T> T* getComponent() const;

    // Whether the engine should call update() on this component (behaviours say yes).
    virtual bool wantsUpdate() const { return false; }

    // The per-frame hooks a class overrides, so a frame calls only those that do something.
    // Known at compile time wherever the class is known; a class whose member cannot be looked
    // at (overloaded, hidden) counts as overriding it.
    enum FrameHooks : std::uint8_t { kUpdateHook = 1, kOverlayHook = 2, kAllHooks = 3 };
    template <class T>
    static constexpr std::uint8_t frameHooksOf() {
        std::uint8_t h = 0;
        if constexpr (requires { &T::update; }) {
            if constexpr (!std::is_same_v<decltype(&T::update), void (Component::*)()>) h |= kUpdateHook;
        } else {
            h |= kUpdateHook;
        }
        if constexpr (requires { &T::onOverlay; }) {
            if constexpr (!std::is_same_v<decltype(&T::onOverlay), void (Component::*)(Overlay&)>) h |= kOverlayHook;
        } else {
            h |= kOverlayHook;
        }
        return h;
    }
    // A new T with its hooks noted: how the engine and the type registry make components.
    template <class T>
    static std::unique_ptr<T> make() {
        auto c = std::unique_ptr<T>(new T());
        c->frameHooks_ = frameHooksOf<T>();
        return c;
    }

protected:
    Component() = default;

private:
    friend class Engine;
    friend class SceneLoader;
    friend class Node;
    friend class UpdateList;

    Node* node_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;  // onEnable ran and onDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    std::uint8_t frameHooks_ = kAllHooks;  // made without make<T>(): every hook, to be safe
    std::uint8_t listedIn_ = 0;            // the per-frame lists (UpdateList) holding it
    bool updatePaused_ = false;            // off the update list until its node moves
    unsigned long long sequence_ = 0;  // creation order, for stable sorting
public:
    unsigned long long creationSequence() const { return sequence_; }
};

}  // namespace playset
