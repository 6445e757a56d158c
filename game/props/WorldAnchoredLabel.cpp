/*
 * Places the node each frame at its target's screen position, converted to canvas units.
 */
#include "game/props/WorldAnchoredLabel.h"

#include "engine/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIElements.h"

namespace playset {

void WorldAnchoredLabel::follow() {
    Camera* camera = engine().mainCamera();
    const Canvas* canvas = canvasOf(node());
    if (!target || !camera || !canvas) return;
    const float k = canvas->scaleFactor();
    // Written as a negation so that NaN is turned away along with zero and negative factors.
    if (!(k > 0.0f)) return;
    const Vec3 screen = camera->worldToScreen(target->position());
    // At a scale factor of 1.5, screen x 960 becomes 640.
    node()->setLocalPosition(Vec3(screen.x / k, screen.y / k, 0.0f));
}

void WorldAnchoredLabel::describe(Fields<WorldAnchoredLabel>& f) { f.field("target", &WorldAnchoredLabel::target); }

PLAYSET_COMPONENT(WorldAnchoredLabel)

}  // namespace playset
