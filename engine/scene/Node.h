#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace playset {

class Engine;

// A scene node: name, tag, collision layer, own active flag, ordered children and a transform.
// Nodes are owned by the engine; create them through Engine::createNode or a template copy.
class Node : public Object {
public:
    ~Node() override;

    Engine& engine() const { return *engine_; }

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // collision layer index, 0..31

    // --- activity ----------------------------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    // Effective active flag: own flag and every ancestor's.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // --- hierarchy ---------------------------------------------------------------------------
    Node* parent() const { return parent_; }
    const std::vector<Node*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Node* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Re-parents; by default keeps the world position, rotation and scale. nullptr makes a root.
    void setParent(Node* parent, bool keepWorld = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    // Child by name, or a descendant by a relative path "A/B/C" (first match at each step).
    Node* find(std::string_view relativePath) const;
    bool isDescendantOf(const Node* ancestor) const;
    // "/Root/Child/Leaf": the path from the scene root.
    std::string path() const;
    Node* root();

    // --- transform ---------------------------------------------------------------------------
    const Vec3& localPosition() const { return localPosition_; }
    // Writing the value a node already has is no move: caches of world transforms stay valid
    // (an animation holding its last pose rewrites it every frame).
    void setLocalPosition(const Vec3& p) { assign(localPosition_, p); }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) { assign(localRotation_, glm::normalize(q)); }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) { assign(localScale_, s); }

    Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const Vec3& degrees) { assign(localRotation_, quatFromEuler(degrees)); }

    Vec3 position() const;
    void setPosition(const Vec3& world);
    Quat rotation() const;
    void setRotation(const Quat& world);
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
    // World scale as far as a vector can say it (exact without rotated non-uniform parents).
    Vec3 lossyScale() const;

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(const Vec3& local) const;
    Vec3 inverseTransformPoint(const Vec3& world) const;
    // Counts every transform or parent change of any node; caches of world transforms (the
    // physics shapes) compare it to skip their refresh when nothing moved.
    static unsigned long long transformEpoch() { return transformEpoch_; }
    // The epoch of this node's own latest transform or parent change.
    unsigned long long transformStamp() const { return transformStamp_; }
    // Subscriptions to the nodes that moved: see MovedNodes below.

    // --- components --------------------------------------------------------------------------
    template <class T> T* addComponent();
    Component* addComponent(const std::string& typeName);  // registered types only

    template <class T> T* getComponent() const;
    template <class T> std::vector<T*> getComponents() const;
    // Node first, then depth first in child order.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Visits this node and its descendants depth first in child order.
    template <class F> void walk(F&& f, bool includeInactive = true) const;

private:
    friend class Engine;
    friend class SceneLoader;
    friend class MovedNodes;
    explicit Node(Engine& engine) : engine_(&engine) {}
    void refreshActiveInHierarchy(bool parentActive);
    void attachComponent(std::unique_ptr<Component> c);

    Engine* engine_;
    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool persistent_ = false;  // survives scene loads
    bool isPrefab_ = false;    // template master: never runs, never found
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    void touchTransform() {
        transformStamp_ = ++transformEpoch_;
        if (movedIn_ != kAllMovedLists) noteMoved();
    }
    // Lists this node once in every moved-node subscription that does not list it yet.
    void noteMoved();
    static constexpr std::uint8_t kAllMovedLists = 0xff;
    std::uint8_t movedIn_ = 0;  // one bit per subscription listing this node
    bool freeing_ = false;      // being freed: subscriptions drop it
    template <class V>
    void assign(V& field, const V& value) {
        if (field == value) return;
        field = value;
        touchTransform();
    }
    unsigned long long transformStamp_ = 0;
    static inline unsigned long long transformEpoch_ = 0;
};

// The nodes whose world transform or activeness changed since the subscriber last looked: a node
// is listed when its own local position, rotation or scale, its parent or its own active flag
// changes, and a listed node stands for its whole subtree (a moved parent moves every descendant).
// Each node is listed once until the next take(), in the order the nodes first moved. Template
// masters are never listed. A destroyed node stays listed (isDestroyed() tells) until it is freed
// at the end of its frame; then it leaves every list. Every subscription has its own list, so a
// subsystem that looks once a frame (a drawer) and one that looks at any query (physics) do not
// disturb each other. At most 8 subscriptions per engine; none may outlive its engine.
//
//   MovedNodes moved(engine);
//   for (Node* n : moved.take()) n->walk([&](Node* d) { refresh(d); });
class MovedNodes {
public:
    explicit MovedNodes(Engine& engine);
    ~MovedNodes();
    MovedNodes(const MovedNodes&) = delete;
    MovedNodes& operator=(const MovedNodes&) = delete;

    // The nodes listed since the last take; the list starts again empty.
    std::vector<Node*> take();
    // The same into `out` (its old contents are replaced), keeping both buffers' capacity.
    void takeInto(std::vector<Node*>& out);
    bool empty() const { return nodes_.empty(); }
    std::size_t size() const { return nodes_.size(); }

private:
    friend class Node;
    friend class Engine;
    Engine& engine_;
    std::uint8_t bit_;
    std::vector<Node*> nodes_;
};

template <class T>
T* Node::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class F>
void Node::walk(F&& f, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    f(const_cast<Node*>(this));
    for (Node* c : children_) c->walk(f, includeInactive);
}

template <class T>
T* Node::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (Node* c : children_)
        if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    walk([&](Node* n) {
        for (auto& c : n->components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }, includeInactive);
    return out;
}

template <class T>
T* Node::getComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
        if (auto* t = n->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::getComponent() const {
    return node_ ? node_->getComponent<T>() : nullptr;
}

}  // namespace playset
