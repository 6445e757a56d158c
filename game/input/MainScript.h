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

    static inline Ref<MainScript> instance;

    // The scene's background picture; it must carry a sprite renderer.
    Ref<Node> bgTransform;
    // true: the first touch; false: mouse button 0. Forced to true when created.
    bool isTouchEnabled = true;

    static inline TouchBegin OnMouseDown;
    static inline TouchMoved OnMouseMoved;
    static inline TouchEnded OnMouseEnded;

    // Half the background's world height: the top edge's distance from the centre line.
    static inline float maxHeightFromCenter = 0.0f;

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
