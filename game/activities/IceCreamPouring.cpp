/*
 * Empties a cone as it arrives at the filling place and tops it when the button is pressed.
 * update() watches the first child of FillingCream and flattens its cream once; a press then swaps
 * in this button's picture, starts the sound, particles and cone animation, and schedules
 * FillingComplete. That later step stops the animator and lets the cone be dragged.
 */
#include "game/activities/IceCreamPouring.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/interaction/Interactable.h"

namespace playset {

namespace {
Node* coneAt(const Ref<Node>& place) { return place ? place->child(0) : nullptr; }
SpriteRenderer* creamOf(Node* cone) {
    Node* cream = cone ? cone->child(0) : nullptr;
    return cream ? cream->getComponent<SpriteRenderer>() : nullptr;
}
}  // namespace

void IceCreamPouring::update() {
    if (!FillingCream) return;
    // `stop` lets the emptying happen once per arrival. Without it the cream's height would be set
    // back to zero on every frame, even after a pour. It clears once the place is seen without a
    // child.
    if (FillingCream->childCount() >= 1 && !stop) {
        stop = true;
        if (auto* cream = creamOf(FillingCream->child(0))) cream->size = Vec2(cream->size.x, 0.0f);
    } else if (FillingCream->childCount() == 0) {
        stop = false;
    }
}

void IceCreamPouring::onPointerDown() {
    // Names are compared, not nodes, so a press counts on any node that shares the name of
    // SecondObjects.
    if (!SecondObjects || node()->name != SecondObjects->name) return;
    Node* cone = coneAt(FillingCream);
    if (!cone) return;  // nothing to top: the button stays ready

    if (auto* box = node()->getComponent<BoxCollider2D>()) box->setEnabled(false);
    if (Node* ketchup = engine().find("Ketchup"))
        if (auto* sound = ketchup->getComponent<AudioSource>()) sound->Play();
    if (auto* cream = creamOf(cone)) cream->sprite = Cream;
    if (IceCreamPArticles)
        if (auto* particles = IceCreamPArticles->getComponent<ParticleSystem>()) particles->Play();
    if (auto* animator = cone->getComponent<Animator>()) {
        animator->Rebind();
        animator->setEnabled(true);
    }
    poured_ = cone;
    invoke(&IceCreamPouring::FillingComplete, 0.5f);
}

void IceCreamPouring::FillingComplete() {
    // When poured_ is empty, the cone standing at the place now is released instead.
    Node* cone = poured_ ? poured_.get() : coneAt(FillingCream);
    poured_.reset();
    if (!cone) return;
    if (auto* animator = cone->getComponent<Animator>()) animator->setEnabled(false);
    if (auto* item = cone->getComponent<Interactable>()) item->isAllowToDrag = true;
}

void IceCreamPouring::describe(Fields<IceCreamPouring>& f) {
    f.field("FillingCream", &IceCreamPouring::FillingCream);
    f.field("Cream", &IceCreamPouring::Cream);
    f.field("IceCreamPArticles", &IceCreamPouring::IceCreamPArticles);
    f.field("SecondObjects", &IceCreamPouring::SecondObjects);
    f.field("stop", &IceCreamPouring::stop);
}

PLAYSET_COMPONENT(IceCreamPouring)

}  // namespace playset
