#pragma once
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/MethodCall.h"

namespace playset {

// Layout of the screen-space UI.
//
// A node with a Canvas is the root of a UI tree. The canvas works in "canvas units": the
// project's reference resolution (1200 x 800) scaled to the screen by the geometric blend of the
// width and height ratios (matchWidthOrHeight 0 = follow the width, 1 = follow the height), so a
// layout made for 1200 x 800 keeps its proportions on any screen.
//
// Every node below the canvas is placed by its RectTransform (a default one when it has none):
// anchors are fractions of the parent's rectangle, sizeDelta adds to the anchored size, and the
// node's local position (x, y) is the offset of the pivot from the anchor point, in canvas units.
// Local scale scales the rectangle around its pivot (and the children with it); rotation is not
// used by the UI.
class Canvas : public Component {
public:
    Vec2 referenceResolution{0.0f};  // 0: the project's reference resolution
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;            // canvases draw in ascending order, all above the world

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The canvas rectangle in canvas units (origin bottom-left): 0, 0, width, height.
    Vec4 canvasRect() const;
    // Joins the UI's list of canvases, so questions about the UI never walk the scene.
    void awake() override;
    static void describe(Fields<Canvas>& f);
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 sizeDelta{100.0f};
    Vec2 pivot{0.5f};
    static void describe(Fields<RectTransform>& f);
};

// The canvas a UI node belongs to (its nearest ancestor with a Canvas), or none.
Canvas* canvasOf(const Node* node);
// Screen rectangle of a UI node in pixels: x, y (bottom-left), width, height.
Vec4 screenRectOf(const Node* node);

// Something drawn on a canvas: an image or a text.
class Graphic : public Component, public ColorTarget {
public:
    Color color{1.0f};
    bool raycastTarget = true;  // takes pointer input: "is the pointer over UI" sees it

    Vec4 screenRect() const { return screenRectOf(node()); }
    // The colour to draw with: `color` tinted by a button on the same node (dimmed when the
    // button is not interactable, darker while pressed).
    Color drawColor() const;
    Color tweenColor() const override { return color; }
    void setTweenColor(const Color& c) override { color = c; }
    template <class T>
    static void describe(Fields<T>& f) {
        f.field("color", &Graphic::color);
        f.field("raycastTarget", &Graphic::raycastTarget);
    }
};

enum class ImageType { Simple, Sliced };
template <>
struct EnumNames<ImageType> {
    static constexpr std::pair<ImageType, const char*> values[] = {{ImageType::Simple, "Simple"},
                                                                   {ImageType::Sliced, "Sliced"}};
};

class Image : public Graphic {
public:
    SpriteRef sprite;  // none: a plain rectangle of `color`
    ImageType type = ImageType::Simple;
    bool preserveAspect = false;
    // The drawn rectangle: the node's rectangle, or the sprite's aspect fitted inside it.
    Vec4 drawRect() const;
    static void describe(Fields<Image>& f);
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
template <>
struct EnumNames<TextAnchor> {
    static constexpr std::pair<TextAnchor, const char*> values[] = {
        {TextAnchor::UpperLeft, "UpperLeft"},     {TextAnchor::UpperCenter, "UpperCenter"},
        {TextAnchor::UpperRight, "UpperRight"},   {TextAnchor::MiddleLeft, "MiddleLeft"},
        {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
        {TextAnchor::LowerLeft, "LowerLeft"},     {TextAnchor::LowerCenter, "LowerCenter"},
        {TextAnchor::LowerRight, "LowerRight"}};
};

class Text : public Graphic {
public:
    std::string text;
    FontRef font;         // none: the backend's default font
    int fontSize = 24;    // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;

    // Font size in screen pixels.
    float screenFontSize() const;
    static void describe(Fields<Text>& f);
};

// A pressable button. Its hit area is its node's rectangle. Clicks call, in order, the calls
// authored in the scene ("onClick": [{"target": "/Menu", "method": "MainMenu.loadscene"}]) and
// then the listeners added by code (onClick.subscribe / addListener).
class Button : public Behaviour {
public:
    bool interactable = true;
    std::vector<MethodCall> clickCalls;  // the field "onClick"
    Event<> onClick;

    void addListener(std::function<void()> listener) { onClick.subscribe(std::move(listener)); }
    // Clicks now if it can (active, enabled, interactable), as UI::click does.
    bool click();
    bool isPressed() const;
    bool isSelected() const;
    bool canTakeInput() const { return isActiveAndEnabled() && interactable; }
    Vec4 screenRect() const { return screenRectOf(node()); }

    void onDisable() override;
    static void describe(Fields<Button>& f);
};

}  // namespace playset
