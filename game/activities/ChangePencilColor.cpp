/*
 * Colours sheep parts that the pencil enters while it is held. Pointer events switch isAllow, and
 * the trigger handler reads it.
 */
#include "game/activities/ChangePencilColor.h"

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"

namespace playset {

void ChangePencilColor::onPointerDown() {
    if (isAllow) return;
    isAllow = true;
    engine().log().info("down");
}

void ChangePencilColor::onPointerUp() {
    isAllow = false;
    engine().log().info("up");
}

// Colour is applied only at the moment of entry, so a part must be entered during a hold to
// change. Parts are recognised by the exact tag "SheepPart"; the skinned mesh is preferred if a
// part has both kinds of picture.
void ChangePencilColor::onTriggerEnter(Collider2D& other) {
    Node* part = other.node();
    if (!part || part->tag != "SheepPart" || !isAllow) return;
    // A part drawn as a plain picture takes the colour the same way as a skinned one.
    if (auto* mesh = part->getComponent<SkinnedSpriteMesh>()) mesh->color = PencilColor;
    else if (auto* picture = part->getComponent<SpriteRenderer>()) picture->color = PencilColor;
    if (colourSound) colourSound->Play();
    engine().log().info(part->name);
}

void ChangePencilColor::describe(Fields<ChangePencilColor>& f) {
    f.field("PencilColor", &ChangePencilColor::PencilColor);
    f.field("isAllow", &ChangePencilColor::isAllow);
    f.field("colourSound", &ChangePencilColor::colourSound);
}

PLAYSET_COMPONENT(ChangePencilColor)

}  // namespace playset
