/*
 * Keeps a tree of nodes and works out world transforms by walking the parent chain on each call,
 * so there is no cached matrix to go stale. Position and rotation setters go through assign, which
 * stamps the node and calls noteMoved to list it in each MovedNodes subscription that lacks it;
 * taking a list clears those marks. The effective active flag is instead stored and pushed down
 * the subtree, and the engine is told only when the changed node's own flag flips.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"

namespace playset {

Node::~Node() = default;

void Node::setActive(bool active) {
    if (activeSelf_ == active) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    // Subscribers follow activeness too, but the transform epoch stays put because no world matrix
    // changed.
    noteMoved();
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (isDestroyed()) return;
    // Under an inactive parent both values are false, so the engine is not called.
    if (was && !activeInHierarchy_) engine_->putToSleep(this);
    else if (!was && activeInHierarchy_) engine_->bringToLife(this);
}

void Node::refreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = activeSelf_ && parentActive;
    // Children keep their own activeSelf_, so reactivating an ancestor does not wake a child that
    // was itself switched off.
    for (Node* c : children_) c->refreshActiveInHierarchy(activeInHierarchy_);
}

void Node::setParent(Node* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->isDescendantOf(this))) return;  // no cycles
    // Read while parent_ still leads to the old chain; after the switch these would follow the new
    // one.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Mat4 worldM = localToWorld();
    const bool was = activeInHierarchy_;

    engine_->detach(this);
    parent_ = newParent;
    touchTransform();
    if (newParent) newParent->children_.push_back(this);
    else engine_->attachRoot(this);

    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        // Scale: what remains of the world matrix once the parent's and the own rotation are removed.
        const Mat4 rel = (newParent ? newParent->worldToLocal() : Mat4(1.0f)) * worldM;
        // Column lengths of rel lose the sign, so it is read from this diagonal. It uses
        // localRotation_, so setRotation must run first. Without rotation, a parent scale of 2 and
        // a world x scale of -6 give length 3 and diagonal -3, hence -3.
        const Mat4 unrotated = glm::mat4_cast(glm::inverse(localRotation_)) * rel;
        localScale_ = Vec3(glm::length(Vec3(rel[0])), glm::length(Vec3(rel[1])), glm::length(Vec3(rel[2])));
        // Keep mirrored axes mirrored.
        for (int i = 0; i < 3; ++i)
            if (unrotated[i][i] < 0) localScale_[i] = -localScale_[i];
    }
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
    if (isDestroyed() || isPrefab_) return;
    if (was && !activeInHierarchy_) engine_->putToSleep(this);
    else if (!was && activeInHierarchy_) engine_->bringToLife(this);
}

int Node::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : engine_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Node::setSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : (persistent_ ? engine_->persistentRoots_ : engine_->roots_);
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the erase, so the size itself means last: moving A to 2 or 9 in A, B, C gives
    // B, C, A.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

// An empty path gives this node, and ".." above a root gives null. Empty parts are skipped, so
// "A//B" equals "A/B". There is no backtracking: if only the second child named A has a B, "A/B"
// finds nothing.
Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") { cur = cur->parent_; continue; }
        const Node* next = nullptr;
        for (Node* c : cur->children_)
            if (c->name == part) { next = c; break; }
        cur = next;
    }
    return const_cast<Node*>(cur);
}

bool Node::isDescendantOf(const Node* a) const {
    for (const Node* n = parent_; n; n = n->parent_)
        if (n == a) return true;
    return false;
}

std::string Node::path() const {
    std::string p = "/" + name;
    for (const Node* n = parent_; n; n = n->parent_) p = "/" + n->name + p;
    return p;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

Mat4 Node::localToWorld() const {
    Mat4 m = composeTRS(localPosition_, localRotation_, localScale_);
    for (const Node* p = parent_; p; p = p->parent_) m = composeTRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
    return m;
}

Mat4 Node::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Node::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Node::inverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }

Vec3 Node::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

void Node::setPosition(const Vec3& world) {
    assign(localPosition_, parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quat Node::rotation() const {
    Quat q = localRotation_;
    for (const Node* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

void Node::setRotation(const Quat& world) {
    // Solves parent * local = world for local; normalizing stops rounding errors from building up.
    assign(localRotation_, glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world));
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Node::noteMoved() {
    if (isPrefab_) return;
    // With mask 101 and movedIn_ 001 in binary, want is 100, so only list 2 gains the node.
    const std::uint8_t want = static_cast<std::uint8_t>(engine_->movedMask_ & ~movedIn_);
    if (want == 0) return;
    movedIn_ |= want;
    for (int i = 0; i < 8; ++i)
        if (want & (1u << i)) engine_->movedLists_[i]->nodes_.push_back(this);
}

MovedNodes::MovedNodes(Engine& engine) : engine_(engine), bit_(0) {
    int i = 0;
    while (i < 8 && (engine.movedMask_ & (1u << i))) ++i;
    if (i == 8) throw std::logic_error("more than 8 moved-node subscriptions on one engine");
    bit_ = static_cast<std::uint8_t>(1u << i);
    engine.movedMask_ |= bit_;
    engine.movedLists_[i] = this;
}

MovedNodes::~MovedNodes() {
    // A later subscription may reuse this bit; left set, it would make these nodes look already
    // listed and their next moves would be missed.
    for (Node* n : nodes_) n->movedIn_ &= static_cast<std::uint8_t>(~bit_);
    engine_.movedMask_ &= static_cast<std::uint8_t>(~bit_);
    for (auto& l : engine_.movedLists_)
        if (l == this) l = nullptr;
}

std::vector<Node*> MovedNodes::take() {
    std::vector<Node*> out;
    takeInto(out);
    return out;
}

void MovedNodes::takeInto(std::vector<Node*>& out) {
    out.clear();
    out.swap(nodes_);
    const auto keep = static_cast<std::uint8_t>(~bit_);
    // Cleared before the caller handles the nodes, so a move made meanwhile is listed for the next
    // take.
    for (Node* n : out) n->movedIn_ &= keep;
}

Component* Node::addComponent(const std::string& typeName) {
    const TypeInfo* type = ComponentTypes::instance().byName(typeName);
    if (!type) return nullptr;
    return engine_->addComponent(this, type->create(), type);
}

void Node::attachComponent(std::unique_ptr<Component> c) { components_.push_back(std::move(c)); }

}  // namespace playset
