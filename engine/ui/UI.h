#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace playset {

class Engine;
class Input;
class Button;
class Canvas;
class Graphic;
class Component;
class Node;

// The screen-space UI layer: canvases of buttons, labels and images drawn over the world.
//
// Pointer rules (as players expect from phone UIs):
// - a press selects the front-most interactable button under the pointer; a press anywhere
//   else (empty screen, an image, a non-interactable button) clears the selection;
// - a button clicks when the pointer is released over the same button that got the press.
class UI {
public:
    explicit UI(Engine& engine) : engine_(engine) {}
    ~UI();

    // Frame step 1 (after sampling): pointer presses on buttons.
    void update(const Input& input);
    // Is the pointer over a UI element that takes pointer input (a button, or an image or
    // text with raycastTarget)?
    bool isPointerOverUI() const;
    bool isPointOverUI(Vec2 screen) const;
    // Is a UI element selected (a pressed button stays selected until a press elsewhere)?
    bool hasSelection() const;
    Button* selected() const;
    // The button holding the current press, if any.
    Button* pressed() const;
    void clearSelection();
    // Forgets a button that was pressed or selected (it was hidden or disabled).
    void release(const Button* button);

    // Tests and automation: clicks a button as a full press and release over it would
    // (nothing happens when it is not interactable or not active).
    void click(Button& button);

    // Active canvases in drawing order (ascending sortingOrder, then scene order).
    std::vector<Canvas*> canvases() const;
    // Every active, enabled graphic in drawing order: canvas by canvas, in hierarchy order
    // (parents before children, children in order), so later ones draw on top.
    std::vector<Graphic*> graphicsInDrawOrder() const;
    // The same into a buffer the caller keeps (drawing asks every frame).
    void graphicsInDrawOrder(std::vector<Graphic*>& out) const;
    // The front-most component under a screen point that takes pointer input, or none.
    Component* hitTest(Vec2 screen) const;
    Button* buttonAt(Vec2 screen) const;

    // Canvases announce themselves as they wake; destroyed ones drop out.
    void addCanvas(Canvas* canvas);

private:
    Engine& engine_;
    mutable std::vector<Ref<Canvas>> canvases_;
    mutable std::vector<Canvas*> drawn_;  // the canvases a draw goes through, kept between frames
    void activeCanvases(std::vector<Canvas*>& out) const;
    bool beforeInScene(const Node* a, const Node* b) const;
    Ref<Button> pressed_;
    Ref<Button> selected_;
};

}  // namespace playset
