/*
 * Plays a particle hint when this node gains a child and stops it when the node is empty.
 */
#include "game/activities/CheckingGotChildOrNot.h"

#include <string>

#include "engine/Engine.h"
#include "engine/render/ParticleSystem.h"

namespace playset {

namespace {
ParticleSystem* hintOf(const Ref<Node>& button) {
    return button ? button->getComponent<ParticleSystem>() : nullptr;
}
}  // namespace

void CheckingGotChildOrNot::start() {
    chek = false;
    engine().log().info(std::to_string(node()->childCount()));
}

// chek limits Play to once per stay, while Stop is repeated on every empty frame. Because start()
// clears chek, a child already present then still triggers the hint.
void CheckingGotChildOrNot::update() {
    if (!chek && node()->childCount() >= 1) {
        chek = true;
        if (auto* hint = hintOf(IceCreamBtn)) hint->Play();
    }
    if (node()->childCount() == 0) {
        chek = false;
        if (auto* hint = hintOf(IceCreamBtn)) hint->Stop();
    }
}

void CheckingGotChildOrNot::describe(Fields<CheckingGotChildOrNot>& f) {
    f.field("chek", &CheckingGotChildOrNot::chek);
    f.field("IceCreamBtn", &CheckingGotChildOrNot::IceCreamBtn);
}

PLAYSET_COMPONENT(CheckingGotChildOrNot)

}  // namespace playset
