#include "engine/ui/UI.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/UIElements.h"

namespace playset {

UI::~UI() = default;

namespace {

bool contains(const Vec4& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w; }

// Does this node take pointer input by itself: an enabled raycast graphic or an enabled button?
bool takesInput(const Node* n) {
    for (auto& c : n->components()) {
        if (!c->enabled()) continue;
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && g->raycastTarget) return true;
        if (dynamic_cast<const Button*>(c.get())) return true;
    }
    return false;
}

// The button a hit belongs to: on the node or its nearest ancestor inside the canvas.
Button* buttonFor(Node* n) {
    for (; n; n = n->parent()) {
        if (auto* b = n->getComponent<Button>(); b && b->enabled()) return b;
        if (n->getComponent<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

void UI::addCanvas(Canvas* canvas) { canvases_.emplace_back(canvas); }

// Does `a` come before `b` in hierarchy order (roots in order, then depth first)? Climbs to the
// nodes below their common ancestor; nothing is allocated unless they sit under different roots.
bool UI::beforeInScene(const Node* a, const Node* b) const {
    if (a == b) return false;
    auto depth = [](const Node* n) {
        int d = 0;
        for (; n->parent(); n = n->parent()) ++d;
        return d;
    };
    int da = depth(a), db = depth(b);
    const Node *x = a, *y = b;
    while (da > db) x = x->parent(), --da;
    while (db > da) y = y->parent(), --db;
    if (x == y) return x == a;  // one is the other's ancestor: the ancestor comes first
    while (x->parent() != y->parent()) x = x->parent(), y = y->parent();
    if (!x->parent()) {
        const std::vector<Node*> roots = engine_.roots();
        return std::find(roots.begin(), roots.end(), x) < std::find(roots.begin(), roots.end(), y);
    }
    const auto& siblings = x->parent()->children();
    return std::find(siblings.begin(), siblings.end(), x) < std::find(siblings.begin(), siblings.end(), y);
}

void UI::activeCanvases(std::vector<Canvas*>& out) const {
    std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    out.clear();
    for (const Ref<Canvas>& r : canvases_) {
        Canvas* c = r.get();
        if (c->isActiveAndEnabled() && canvasOf(c->node()) == c) out.push_back(c);
    }
    // Ascending sortingOrder; equal ones in scene order.
    std::sort(out.begin(), out.end(), [this](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return beforeInScene(a->node(), b->node());
    });
}

std::vector<Canvas*> UI::canvases() const {
    std::vector<Canvas*> out;
    activeCanvases(out);
    return out;
}

std::vector<Graphic*> UI::graphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    graphicsInDrawOrder(out);
    return out;
}

void UI::graphicsInDrawOrder(std::vector<Graphic*>& out) const {
    out.clear();
    activeCanvases(drawn_);
    for (Canvas* c : drawn_)
        c->node()->walk([&](Node* n) {
            for (auto& comp : n->components())
                if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled()) out.push_back(g);
        }, false);
}

Component* UI::hitTest(Vec2 screen) const {
    // Later in drawing order is in front: keep the last node that takes input and contains the point.
    Node* front = nullptr;
    for (Canvas* c : canvases())
        c->node()->walk([&](Node* n) {
            if (takesInput(n) && contains(screenRectOf(n), screen)) front = n;
        }, false);
    if (!front) return nullptr;
    if (Button* b = buttonFor(front)) return b;
    for (auto& comp : front->components())
        if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->enabled() && g->raycastTarget) return g;
    return nullptr;
}

Button* UI::buttonAt(Vec2 screen) const { return dynamic_cast<Button*>(hitTest(screen)); }

bool UI::isPointOverUI(Vec2 screen) const { return hitTest(screen) != nullptr; }

bool UI::isPointerOverUI() const { return isPointOverUI(Vec2(engine_.input().mousePosition())); }

Button* UI::selected() const {
    Button* b = selected_.get();
    return b && b->isActiveAndEnabled() ? b : nullptr;
}

Button* UI::pressed() const {
    Button* b = pressed_.get();
    return b && b->isActiveAndEnabled() ? b : nullptr;
}

bool UI::hasSelection() const { return selected() != nullptr; }

void UI::clearSelection() { selected_.reset(); }

void UI::release(const Button* button) {
    if (pressed_.get() == button) pressed_.reset();
    if (selected_.get() == button) selected_.reset();
}

void UI::click(Button& button) {
    selected_ = Ref<Button>(&button);
    button.click();
}

void UI::update(const Input& input) {
    const Vec2 p(input.mousePosition());
    if (input.mouseButtonDown(0)) {
        // A press on anything but an interactable button clears the selection.
        Button* b = buttonAt(p);
        if (b && b->canTakeInput()) {
            pressed_ = Ref<Button>(b);
            selected_ = Ref<Button>(b);
        } else {
            pressed_.reset();
            selected_.reset();
        }
    }
    if (input.mouseButtonUp(0)) {
        Button* b = pressed();
        pressed_.reset();
        if (b && b->canTakeInput() && buttonAt(p) == b) b->click();
    }
}

}  // namespace playset
