/*
 * Resizes the sprite on the node's first child through a method registered by name.
 */
#include "game/activities/CreamFilling.h"

#include "engine/Engine.h"
#include "engine/render/Renderer.h"

namespace playset {

void CreamFilling::SetCreamHeight(float height) {
    Node* cream = node()->child(0);
    auto* picture = cream ? cream->getComponent<SpriteRenderer>() : nullptr;
    // Keeps the width; without a picture the call does nothing.
    if (picture) picture->size = Vec2(picture->size.x, height);
}

void CreamFilling::describe(Fields<CreamFilling>& f) { f.method("SetCreamHeight", &CreamFilling::SetCreamHeight); }

PLAYSET_COMPONENT(CreamFilling)

}  // namespace playset
