#pragma once
#include "engine/content/Fields.h"
#include "engine/core/Event.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// The scene's one touch dispatcher: turns the first touch into began / moved / ended events for
// everything that follows a finger across the whole screen, and publishes the depth zero line.
class MainScript : public Behaviour {
public:
    using TouchBegin = Event<Vec3>;  // mousePosition: screen pixels, z = 0
    using TouchMoved = Event<>;
    using TouchEnded = Event<>;

    // The dispatcher of the current scene (none again when the scene is replaced).
    static inline PerScene<Ref<MainScript>> instance;

    // The scene's background picture; it must carry a sprite renderer.
    Ref<Node> bgTransform;
    // true: the first touch; false: mouse button 0. Forced to true when created.
    bool isTouchEnabled = true;

    // Kept across scene loads (subscribers leave in their disable step); new in every engine.
    static inline PerEngine<TouchBegin> OnMouseDown;
    static inline PerEngine<TouchMoved> OnMouseMoved;
    static inline PerEngine<TouchEnded> OnMouseEnded;

    // Half the background's world height: the top edge's distance from the centre line. Kept
    // from the last enabled dispatcher, across scene loads.
    static inline PerEngine<float> maxHeightFromCenter{0.0f};

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDestroy() override;
    static void describe(Fields<MainScript>& f);

private:
    // A beginning touch over a button or while a button is selected belongs to the UI.
    bool passesUIGuard() const;
};

}  // namespace playset
