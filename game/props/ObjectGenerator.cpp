/*
 * Hands out objects from a prepared list, one per tap. start() makes them undraggable and may hide
 * them; on a tap takeNext() picks the object at currentIndexToActive, frees it from its parent and
 * makes it draggable, and OnMouseDown() then places it and advances the index. ObjectGenerator
 * puts it in the finger or at a fixed point, while ObjectGenerator2 can slide it out with a
 * machine running. Objects are moved, not copied, so a repeating list gives the same nodes again.
 */
#include "game/props/ObjectGenerator.h"

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"
#include "game/shell/SoundManager.h"

namespace playset {

namespace {

void generatorSetDrag(Node* node, bool allowed) {
    if (!node) return;
    if (auto* item = node->getComponent<Interactable>()) item->isAllowToDrag = allowed;
}

Vec3 generatorFlat(Vec3 p) {
    p.z = 0.0f;
    return p;
}

}  // namespace

void ObjectGenerator::start() {
    for (auto& object : arrayOfObjectsHolding) {
        if (!object) continue;
        generatorSetDrag(object.get(), false);
        if (isObjectToHideAutoAtStart) object->setActive(false);
    }
}

void ObjectGenerator::settle(Node* object) {
    if (auto* item = object->getComponent<Interactable>()) item->InteractedWith();
}

// Returns null when the caller has nothing left to do. The caller then does not advance the index,
// so the paths in here that need it changed do so themselves.
Node* ObjectGenerator::takeNext() {
    CameraController::stop = true;
    // One object at a time: while something is held, a tap gives nothing and makes no sound.
    if (ItemMover::selectedItem) return nullptr;
    if (tappingSound && SoundManager::instance) SoundManager::instance->PlayEffect(tappingSound);
    const int size = static_cast<int>(arrayOfObjectsHolding.size());
    // With three objects, taps 1 to 3 use indexes 0 to 2 and the fourth finds 3. A repeating list
    // then starts again at 0; otherwise the spare children are used. The test for negatives covers
    // a start index set in the scene.
    if (currentIndexToActive >= size || currentIndexToActive < 0) {
        if (!isGenerateInfinite) {
            // The second stock: the node's child at position 1, each tap (the first child stays).
            if (node()->childCount() < 2) return nullptr;
            Node* spare = node()->child(1);
            spare->setActive(true);
            if (instantiationPoint) spare->setPosition(instantiationPoint->position());
            generatorSetDrag(spare, true);
            if (auto* item = spare->getComponent<Interactable>()) item->DetectNearestGround(false);
            // Detaching the spare moves the next child up to position 1, ready for the next tap.
            spare->setParent(nullptr);
            // The spare is already placed, so the caller gets null and the index stays past the
            // end, which sends later taps down this path too.
            return nullptr;
        }
        currentIndexToActive = 0;
        if (size == 0) return nullptr;  // an empty repeating pool has nothing to give
    }
    Node* object = arrayOfObjectsHolding[static_cast<std::size_t>(currentIndexToActive)].get();
    if (!object) {
        // An empty slot costs one tap: with slot 0 empty, the first tap gives nothing and the
        // second gives slot 1.
        ++currentIndexToActive;
        return nullptr;
    }
    object->setParent(nullptr);
    object->setActive(true);
    generatorSetDrag(object, true);
    return object;
}

void ObjectGenerator::putIntoFinger(Node* object) {
    const Vec3 pointer = engine().input().mousePosition();
    // Must come before OnTouchBegin(), which is told the pointer position and not which object to
    // take.
    if (Camera* cam = engine().mainCamera()) object->setPosition(generatorFlat(cam->screenToWorld(pointer)));
    if (ItemMover::instance) ItemMover::instance->OnTouchBegin(pointer);
    // A finger that cannot take it just now (the mover is still letting go of the last object):
    // the object settles where it is instead of hanging in the air.
    if (ItemMover::selectedItem != object) settle(object);
}

void ObjectGenerator::OnMouseDown() {
    Node* object = takeNext();
    if (!object) return;
    if (isObjectPickWhenClick) {
        putIntoFinger(object);
    } else {
        if (instantiationPoint) object->setPosition(instantiationPoint->position());
        settle(object);
    }
    ++currentIndexToActive;
}

void ObjectGenerator::OnMouseUp() { CameraController::stop = false; }

void ObjectGenerator::describe(Fields<ObjectGenerator>& f) {
    f.field("arrayOfObjectsHolding", &ObjectGenerator::arrayOfObjectsHolding);
    f.field("isObjectToHideAutoAtStart", &ObjectGenerator::isObjectToHideAutoAtStart);
    f.field("currentIndexToActive", &ObjectGenerator::currentIndexToActive);
    f.field("instantiationPoint", &ObjectGenerator::instantiationPoint);
    f.field("isGenerateInfinite", &ObjectGenerator::isGenerateInfinite);
    f.field("isObjectPickWhenClick", &ObjectGenerator::isObjectPickWhenClick);
    f.field("tappingSound", &ObjectGenerator::tappingSound);
    f.method("OnMouseDown", &ObjectGenerator::OnMouseDown);
}

PLAYSET_COMPONENT(ObjectGenerator)

// ------------------------------------------------------------------------------------------------

void ObjectGenerator2::OnMouseDown() {
    Node* object = takeNext();
    if (!object) return;
    // Both ways leave the index alone; it advances below, once the object has been handed over.
    if (isObjectPickWhenClick) putIntoFinger(object);
    else slide(object);
    ++currentIndexToActive;
}

namespace {
void generatorRunMachine(const Ref<Node>& mac, bool on) {
    if (!mac) return;
    if (auto* anim = mac->getComponent<Animator>()) anim->setEnabled(on);
    // The particle effect has to sit on the machine's first child; without one just the animator
    // is switched.
    if (Node* first = mac->child(0))
        if (auto* ps = first->getComponent<ParticleSystem>()) on ? ps->Play() : ps->Stop();
}

AudioSource* generatorMachineSound(Engine& engine) {
    Node* n = engine.find("Fridge");
    return n ? n->getComponent<AudioSource>() : nullptr;
}
}  // namespace

void ObjectGenerator2::slide(Node* object) {
    // Placed before the tween is built, because the end point is taken from the current x: from x
    // = 3 the object slides to x = 5 in 1.5 s.
    if (instantiationPoint) object->setPosition(instantiationPoint->position());
    generatorRunMachine(Mac, true);
    if (auto* sound = generatorMachineSound(engine())) sound->Play();
    // Not draggable while it slides: a finger and the slide would pull it two ways at once.
    generatorSetDrag(object, false);
    Ref<Node> slid(object);
    tweens().moveAxis(object, 0, object->position().x + 2.0f, 1.5f).onComplete([this, slid] {
        if (auto* sound = generatorMachineSound(engine())) sound->Stop();
        // The object may be gone by the end of the slide. The test covers just its own steps, so
        // the sound and the machine are stopped either way.
        if (slid) {
            generatorSetDrag(slid.get(), true);
            settle(slid.get());
        }
        generatorRunMachine(Mac, false);
    });
}

void ObjectGenerator2::describe(Fields<ObjectGenerator2>& f) {
    f.field("arrayOfObjectsHolding", &ObjectGenerator2::arrayOfObjectsHolding);
    f.field("isObjectToHideAutoAtStart", &ObjectGenerator2::isObjectToHideAutoAtStart);
    f.field("currentIndexToActive", &ObjectGenerator2::currentIndexToActive);
    f.field("instantiationPoint", &ObjectGenerator2::instantiationPoint);
    f.field("isGenerateInfinite", &ObjectGenerator2::isGenerateInfinite);
    f.field("isObjectPickWhenClick", &ObjectGenerator2::isObjectPickWhenClick);
    f.field("Mac", &ObjectGenerator2::Mac);
    f.field("tappingSound", &ObjectGenerator2::tappingSound);
    f.method("OnMouseDown", &ObjectGenerator2::OnMouseDown);
}

PLAYSET_COMPONENT(ObjectGenerator2)

}  // namespace playset
