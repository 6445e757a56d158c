#pragma once
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Fields.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Behaviour.h"
#include "engine/ui/UIElements.h"

namespace playset {

// A two-state picture door that leads on: a tap on the closed door opens it and shows the onward
// button, a tap on the open door closes it and hides the button. Open is read from the closed
// door's node: inactive means open.
class DoorScripts : public Behaviour {
public:
    std::vector<Ref<BoxCollider2D>> openDoor;  // two entries: [0] the open picture, [1] another closing area
    Ref<BoxCollider2D> closeDoor;
    Ref<Button> nextButton;
    AudioClipRef openingSound;
    AudioClipRef closingSound;

    void openTheDoor();
    void lockTheDoor();
    void OnTouchBegin(Vec3 screenPosition);

    void onEnable() override;
    void onDisable() override;
    void start() override;
    static void describe(Fields<DoorScripts>& f);

private:
    bool subscribed_ = false;
};

}  // namespace playset
