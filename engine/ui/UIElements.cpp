/*
 * Places UI nodes on the screen, works out how graphics are tinted and sized, and runs button
 * clicks. Layout is computed in canvas units: a node's frame is built from its parent's, up to the
 * outermost canvas, and screenRectOf multiplies the result by the canvas scale to get pixels.
 * Nothing is cached here, so a changed screen size or transform shows in the next query. Press and
 * selection state lives in the UI service, which buttons ask and which they notify when disabled.
 */
#include "engine/ui/UIElements.h"

#include <cmath>

#include "engine/Engine.h"

namespace playset {

// ---------------------------------------------------------------------------------------------
// Canvas and layout

float Canvas::scaleFactor() const {
    // Both sides must be positive for the canvas's own resolution to count; otherwise the
    // project's is used.
    const Vec2 ref = referenceResolution.x > 0.0f && referenceResolution.y > 0.0f
                         ? referenceResolution
                         : engine().project().referenceResolution;
    const auto& s = engine().screen();
    // The logarithms below need positive ratios, and canvasRect divides by this result, so
    // unusable sizes fall back to 1.
    if (ref.x <= 0.0f || ref.y <= 0.0f || s.width <= 0 || s.height <= 0) return 1.0f;
    // Blend in log space so that halving one side and doubling the other cancels out.
    const float lw = std::log2(static_cast<float>(s.width) / ref.x);
    const float lh = std::log2(static_cast<float>(s.height) / ref.y);
    const float m = glm::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // 0 follows the width, 1 the height. With a reference of 800x600 and a screen of 1600x600, lw
    // is 1 and lh is 0, so a match of 0.5 gives 2^0.5, about 1.41.
    return std::exp2(lw + (lh - lw) * m);
}

Vec4 Canvas::canvasRect() const {
    const float k = scaleFactor();
    const auto& s = engine().screen();
    // Dividing by the scale turns pixels into canvas units: 1600x600 pixels at scale 2 is a
    // rectangle of 800x300.
    return Vec4(0.0f, 0.0f, static_cast<float>(s.width) / k, static_cast<float>(s.height) / k);
}

void Canvas::awake() { engine().ui().addCanvas(this); }

void Canvas::describe(Fields<Canvas>& f) {
    f.field("referenceResolution", &Canvas::referenceResolution);
    f.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f.field("sortingOrder", &Canvas::sortingOrder);
}

void RectTransform::describe(Fields<RectTransform>& f) {
    f.field("anchorMin", &RectTransform::anchorMin);
    f.field("anchorMax", &RectTransform::anchorMax);
    f.field("sizeDelta", &RectTransform::sizeDelta);
    f.field("pivot", &RectTransform::pivot);
}

Canvas* canvasOf(const Node* node) {
    Canvas* found = nullptr;
    for (const Node* n = node; n; n = n->parent())
        if (auto* c = n->getComponent<Canvas>()) found = c;  // the outermost canvas lays out
    return found;
}

namespace {

// A node's placement in canvas units: its pivot (origin), the scale it is drawn with, and its
// rectangle relative to the pivot before scaling.
struct Frame {
    Vec2 origin{0.0f};
    Vec2 scale{1.0f};
    Vec2 rectMin{0.0f};
    Vec2 rectSize{0.0f};
};

// Recurses to the outermost canvas, then builds frames on the way back down. Returns false and
// leaves `out` untouched when no canvas is above the node.
bool frameOf(const Node* node, Frame& out) {
    if (!node) return false;
    // A nested canvas fails this test and is laid out like an ordinary child.
    if (auto* canvas = node->getComponent<Canvas>(); canvas && canvasOf(node) == canvas) {
        const Vec4 r = canvas->canvasRect();
        out = Frame{Vec2(0.0f), Vec2(1.0f), Vec2(r.x, r.y), Vec2(r.z, r.w)};
        return true;
    }
    Frame parent;
    if (!frameOf(node->parent(), parent)) return false;
    // A node without a RectTransform is laid out with the default anchors, size and pivot.
    static const RectTransform defaults;
    const RectTransform* rt = node->getComponent<RectTransform>();
    if (!rt) rt = &defaults;
    const Vec2 aMin = parent.rectMin + rt->anchorMin * parent.rectSize;
    const Vec2 aMax = parent.rectMin + rt->anchorMax * parent.rectSize;
    // Equal anchors leave sizeDelta as the size. Spread anchors stretch with the parent: width
    // 400, anchors 0 and 1 and a sizeDelta of -20 give 380.
    const Vec2 size = (aMax - aMin) + rt->sizeDelta;
    const Vec2 anchorRef = aMin + (aMax - aMin) * rt->pivot;
    const Vec2 pivotInParent = anchorRef + Vec2(node->localPosition());
    // The parent's scale applies to the offset, the node's own scale just to its rectangle and
    // children. With parent origin 200, parent scale 2 and a pivot at -90 in the parent, the
    // origin is 20.
    out.origin = parent.origin + parent.scale * pivotInParent;
    out.scale = parent.scale * Vec2(node->localScale());
    out.rectSize = size;
    // Puts the pivot at zero: a width of 100 with pivot 0.5 starts at -50.
    out.rectMin = -rt->pivot * size;
    return true;
}

}  // namespace

Vec4 screenRectOf(const Node* node) {
    Frame f;
    if (!frameOf(node, f)) return Vec4(0.0f);
    const Canvas* canvas = canvasOf(node);
    const float k = canvas ? canvas->scaleFactor() : 1.0f;
    Vec2 a = f.origin + f.scale * f.rectMin;
    Vec2 b = f.origin + f.scale * (f.rectMin + f.rectSize);
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    const Vec2 lo = glm::min(a, b) * k, hi = glm::max(a, b) * k;
    return Vec4(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

// ---------------------------------------------------------------------------------------------
// Graphics

Color Graphic::drawColor() const {
    Color c = color;
    // Looks for a button on this same node, so a label on a child node keeps its own colour. Being
    // non-interactable takes precedence over being pressed.
    if (const Button* b = node()->getComponent<Button>(); b && b->enabled()) {
        if (!b->interactable) c *= Color(0.78f, 0.78f, 0.78f, 0.5f);
        else if (b->isPressed()) c *= Color(0.78f, 0.78f, 0.78f, 1.0f);
    }
    return c;
}

Vec4 Image::drawRect() const {
    const Vec4 r = screenRect();
    // Also guards the divisions below against a zero sprite height or aspect.
    if (!preserveAspect || !sprite || sprite->width <= 0 || sprite->height <= 0 || r.z <= 0.0f || r.w <= 0.0f)
        return r;
    const float aspect = static_cast<float>(sprite->width) / static_cast<float>(sprite->height);
    // Fits the width first, then the height if that is too tall. A 200x100 sprite in a 100x40
    // rectangle gives 100x50, then 80x40, centred with 10 free on either side.
    float w = r.z, h = r.z / aspect;
    if (h > r.w) {
        h = r.w;
        w = r.w * aspect;
    }
    return Vec4(r.x + (r.z - w) * 0.5f, r.y + (r.w - h) * 0.5f, w, h);
}

void Image::describe(Fields<Image>& f) {
    f.base<Graphic>();
    f.field("sprite", &Image::sprite);
    // "type" names the component in scene files, so the drawing mode goes by another key.
    f.field("imageType", &Image::type);
    f.field("preserveAspect", &Image::preserveAspect);
}

float Text::screenFontSize() const {
    const Canvas* canvas = canvasOf(node());
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    for (const Node* n = node(); n && n->getComponent<Canvas>() == nullptr; n = n->parent())
        scale *= std::abs(n->localScale().y);
    return static_cast<float>(fontSize) * scale;
}

void Text::describe(Fields<Text>& f) {
    f.base<Graphic>();
    f.field("text", &Text::text);
    f.field("font", &Text::font);
    f.field("fontSize", &Text::fontSize);
    f.field("alignment", &Text::alignment);
}

// ---------------------------------------------------------------------------------------------
// Button

bool Button::click() {
    if (!canTakeInput()) return false;
    const std::string who = "Button " + node()->path();
    // Copied: a call may change the list (or load a scene that frees nothing before frame end).
    const std::vector<MethodCall> calls = clickCalls;
    // Calls authored in content run first, in list order, then the listeners of onClick. The
    // button is still used after these calls, so it must outlive them.
    for (const auto& c : calls) c.invoke(who);
    onClick.raise();
    return true;
}

// UI::pressed returns none for an inactive button, so a hidden one never reads as pressed.
bool Button::isPressed() const { return engine().ui().pressed() == this; }
bool Button::isSelected() const { return engine().ui().selected() == this; }

void Button::onDisable() {
    // A hidden or disabled button cannot stay pressed or selected.
    engine().ui().release(this);
}

void Button::describe(Fields<Button>& f) {
    f.field("interactable", &Button::interactable);
    // The "onClick" key fills the list of authored calls, not the onClick event that click()
    // raises after them.
    f.field("onClick", &Button::clickCalls);
}

PLAYSET_COMPONENT(Canvas)
PLAYSET_COMPONENT(RectTransform)
PLAYSET_COMPONENT(Image)
PLAYSET_COMPONENT(Text)
PLAYSET_COMPONENT(Button)

}  // namespace playset
