#pragma once
#include <functional>
#include <string>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIElements.h"

namespace playset {

// Stands before everything that leaves the game or undoes a child's play (the store, the web,
// starting a scene again): a marked spot that must be held, still, for three seconds. A tap, a
// short press or a hand brushing over the screen never gets through; a grown-up needs no reading.
class GrownUpGate : public Behaviour {
public:
    Ref<Node> panel;        // the gate's overlay, hidden until asked
    Ref<Button> holdSpot;   // the marked spot
    Ref<Node> progress;     // grows from 0 to full width (local x scale) while the spot is held
    float holdSeconds = 3.0f;
    float giveUpAfter = 20.0f;  // the gate closes by itself when nobody holds the spot
    std::string privacyUrl = "https://playset.example.org/privacy";
    AudioClipRef unlockSound;  // played when a hold gets through

    // Content-bound requests: each opens the gate; the action runs only once it is passed.
    void AskForRate();
    void AskForPrivacyLink();
    void AskToStartAgain(int buildIndex);
    void Cancel();

    // Any action behind the gate.
    void Ask(std::function<void()> action);
    bool isOpen() const { return panel && panel->activeSelf(); }
    float heldFor() const { return held_; }

    void start() override;
    void update() override;
    static void describe(Fields<GrownUpGate>& f);

private:
    bool spotHeld() const;
    void setProgress(float f);
    std::function<void()> pending_;
    float held_ = 0.0f;
    float open_ = 0.0f;
};

// The scene's name as its file gives it (the name its save file carries), or empty.
std::string sceneNameOfBuildIndex(Engine& engine, int buildIndex);

}  // namespace playset
