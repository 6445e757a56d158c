#pragma once

namespace playset {

class Engine;
class Input;

// The screen-space UI layer: buttons, labels, images.
class UI {
public:
    explicit UI(Engine& engine) : engine_(engine) {}
    ~UI();

    // Frame step 1 (after sampling): pointer presses on buttons.
    void update(const Input& input);
    // Is the pointer over a UI element that takes pointer input?
    bool isPointerOverUI() const;
    // Is a UI element selected (a pressed button stays selected until a press elsewhere)?
    bool hasSelection() const;

private:
    Engine& engine_;
};

}  // namespace playset
