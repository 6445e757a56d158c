/*
 * Runs the pressable stations: a press is routed by node name to one handler, which plays the
 * sound and starts the machine's movement. Handlers switch off box colliders while a tween,
 * routine or delayed call is under way and switch them on again at its end, so every path through
 * a handler has to reach that last step. isAllow carries the open or closed state of levers, valve
 * and taps from one press to the next.
 */
#include "game/activities/Collider1.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "game/activities/CreamSelection.h"
#include "game/activities/StationProducts.h"
#include "game/interaction/Interactable.h"

namespace playset {

namespace {
constexpr float kTurnSeconds = 0.5f;

Vec3 zAngle(float degrees) { return Vec3(0.0f, 0.0f, degrees); }

void setDrag(Node* node, bool allowed) {
    if (!node) return;
    if (auto* item = node->getComponent<Interactable>()) item->isAllowToDrag = allowed;
}

// Passes null through, so calls can be nested and give null when a level is missing.
Node* firstChild(Node* node) { return node ? node->child(0) : nullptr; }
}  // namespace

void Collider1::setBoxEnabled(Node* node, bool enabled) {
    if (!node) return;
    if (auto* box = node->getComponent<BoxCollider2D>()) box->setEnabled(enabled);
}

void Collider1::setListBoxes(bool enabled) {
    for (auto& n : RequiredNodeList) setBoxEnabled(n.get(), enabled);
}

void Collider1::playAudio() {
    if (RequiredAudios) RequiredAudios->Play();
}

// A node whose name matches none of these, such as a contact station, ignores the press.
void Collider1::onPointerDown() {
    const std::string& name = node()->name;
    if (name == "IceCreamBtn") iceCreamButton();
    else if (name == "RedBtn") lever(false);
    else if (name == "BlueBtn") lever(true);
    else if (name == "valve") valve();
    else if (name == "Tap") tap();
    else if (name == "Tap2") secondTap();
    else if (name == "MilkBtn") milkButton();
    else if (name == "Fruit1" || name == "Fruit2" || name == "Fruit3" || name == "Fruit4") fruitButton();
    else if (name == "JuicerBtn") juicerButton();
}

// --- ice-cream button ----------------------------------------------------------------------------

void Collider1::iceCreamButton() {
    Node* cone = firstChild(RequiredNode.get());
    if (!cone) return;  // no cone in the holder: nothing happens
    Node* cream = cone->child(0);
    auto* picture = cream ? cream->getComponent<SpriteRenderer>() : nullptr;
    auto* flavours = cream ? cream->getComponent<CreamSelection>() : nullptr;
    if (!picture || !flavours) return;

    // The listed boxes and the cone's drag stay off until IceCreamReady gives them back. The box
    // on the cone's second child is switched on afterwards, so it ends up enabled even if it is in
    // the list.
    setListBoxes(false);
    setBoxEnabled(cone->child(1), true);
    setDrag(cone, false);
    // A number outside the list keeps the sprite already shown; with three flavours, 0 to 2 are
    // valid.
    if (AlotedNumber >= 0 && static_cast<std::size_t>(AlotedNumber) < flavours->CreamsList.size())
        picture->sprite = flavours->CreamsList[static_cast<std::size_t>(AlotedNumber)];
    // Height zero is where IceCreamReady starts growing the cream; the width is kept.
    picture->size = Vec2(picture->size.x, 0.0f);
    playAudio();
    startRoutine(IceCreamReady(Ref<Node>(cream)));
}

Routine Collider1::IceCreamReady(Ref<Node> cream) {
    for (;;) {
        co_await wait(0.01f);
        auto* picture = cream ? cream->getComponent<SpriteRenderer>() : nullptr;
        // From 0 the height needs about twenty steps of 0.03 to reach 0.6. The picture is looked
        // up again after each wait because the cone may have gone meanwhile; a missing picture
        // ends the loop too, so the boxes are still released.
        if (picture && static_cast<double>(picture->size.y) < 0.6) {
            picture->size.y += 0.03f;
            continue;
        }
        setDrag(firstChild(RequiredNode.get()), true);
        setListBoxes(true);
        co_return;
    }
}

// --- levers --------------------------------------------------------------------------------------

void Collider1::lever(bool withEffect) {
    playAudio();
    // With the box off during the turn, a second press cannot flip isAllow before the first has
    // finished.
    setOwnBox(false);
    isAllow = !isAllow;
    const bool on = isAllow;
    tweens().rotate(node(), zAngle(on ? -90.0f : 0.0f), kTurnSeconds).onComplete([this, on, withEffect] {
        setOwnBox(true);
        // Only the BlueBtn lever passes withEffect; RedBtn turns in the same way but leaves the
        // particles alone.
        if (!withEffect || !RequiredParticels) return;
        if (on) RequiredParticels->Play();
        else RequiredParticels->Stop();
    });
}

// --- valve ---------------------------------------------------------------------------------------

void Collider1::valve() {
    setOwnBox(false);
    playAudio();
    if (isAllow) {
        isAllow = false;
        if (RequiredParticels) RequiredParticels->Stop();
        // Ends the drain started by CallingMilkScale, which leaves the level at the height it has
        // reached.
        stopAllRoutines();
        tweens().rotate(node(), zAngle(0.0f), kTurnSeconds).onComplete([this] { setOwnBox(true); });
        return;
    }
    isAllow = true;
    // The drain and the particles wait until the valve has finished turning. isAllow is already
    // true by then, so the next press takes the closing branch above.
    tweens().rotate(node(), zAngle(-42.21f), kTurnSeconds).onComplete([this] {
        setOwnBox(true);
        co = startRoutine(CallingMilkScale());
        if (RequiredParticels) RequiredParticels->Play();
    });
}

Routine Collider1::CallingMilkScale() {
    for (;;) {
        co_await wait(0.2f);
        auto* level = RequiredNode ? RequiredNode->getComponent<SpriteRenderer>() : nullptr;
        // Lowers the level by 0.05 every 0.2 s, so a height of 1 runs out in about 4 s.
        if (level && level->size.y > 0.0f) {
            level->size.y -= 0.05f;
            continue;
        }
        if (RequiredParticels) RequiredParticels->Stop();
        // Run dry, the valve turns on to -136 degrees while isAllow stays true, so the next press
        // brings it back to 0 and does not start another drain.
        tweens().rotate(node(), zAngle(-136.0f), kTurnSeconds).onComplete([this] {
            stopAllRoutines();
            setOwnBox(true);
        });
        co_return;
    }
}

// --- taps ----------------------------------------------------------------------------------------

void Collider1::tap() {
    setOwnBox(false);
    playAudio();
    isAllow = !isAllow;
    const bool open = isAllow;
    // Opening turns RequiredNode to 13 degrees and this tap to 270; closing returns them to 81 and
    // 0.
    if (RequiredNode) tweens().rotate(RequiredNode.get(), zAngle(open ? 13.0f : 81.0f), kTurnSeconds);
    tweens()
        .rotate(node(), zAngle(open ? 270.0f : 0.0f), kTurnSeconds, RotateMode::FastBeyond360)
        .onComplete([this] { setOwnBox(true); });
}

void Collider1::secondTap() {
    // Counted before the container test, so a press with nothing underneath uses up the half fill:
    // starting from 0, an empty press makes it 1, and the next press, with a container in place,
    // makes it 2 and fills to 1.0.
    ++counter;
    playAudio();
    // Leaves before isAllow flips, so a press without a container does not change the tap's state.
    if (!RequiredNodeBtnns || RequiredNodeBtnns->childCount() == 0) return;  // no container under it
    setOwnBox(false);
    isAllow = !isAllow;
    const bool open = isAllow;
    if (RequiredNode) tweens().rotate(RequiredNode.get(), zAngle(open ? 13.0f : 81.0f), kTurnSeconds);
    tweens()
        .rotate(node(), zAngle(open ? 270.0f : 0.0f), kTurnSeconds, RotateMode::FastBeyond360)
        .onComplete([this, open] {
            setOwnBox(true);
            if (!open || !RequiredNode1) return;
            // The very first fill (counted from the first press) stops at half.
            tweens().scaleAxis(RequiredNode1.get(), 1, counter == 1 ? 0.5f : 1.0f, 2.0f);
        });
}

// --- milk button ---------------------------------------------------------------------------------

void Collider1::milkButton() {
    // The container sits two levels below RequiredNode, and the milk is the container's own first
    // child.
    Node* container = firstChild(firstChild(RequiredNode.get()));
    if (!container) return;  // nothing to fill
    Node* milk = container->child(0);
    setOwnBox(false);
    setDrag(container, false);
    if (RequiredParticels) RequiredParticels->Play();
    playAudio();
    // Held as a Ref because finish runs 2 s later, when the container may be gone; setDrag then
    // ignores the null.
    Ref<Node> held(container);
    auto finish = [this, held] {
        if (RequiredParticels) RequiredParticels->Stop();
        if (RequiredAudios) RequiredAudios->Stop();
        setDrag(held.get(), true);
        setOwnBox(true);
    };
    // Without milk no tween would call finish, and the button's box and the container's drag would
    // stay off.
    if (!milk) {
        finish();
        return;
    }
    tweens().scaleAxis(milk, 1, 1.0f, 2.0f).onComplete(finish);
}

// --- fruit buttons -------------------------------------------------------------------------------

void Collider1::fruitButton() {
    setListBoxes(false);
    Node* place = firstChild(RequiredNode1.get());
    setDrag(firstChild(place), false);
    playAudio();
    Node* press = RequiredNodeBtnns.get();
    // Replaces whatever lies on the place with a fresh copy of RequiredNode. The place is held as
    // a Ref and tested again, since this may run half a second after the press.
    auto makeProduct = [this, placeRef = Ref<Node>(place)] {
        Node* place = placeRef.get();
        if (!place) return;
        if (Node* old = place->child(0)) engine().destroy(old);
        if (RequiredNode) {
            Node* product = engine().instantiate(RequiredNode.get(), place);
            product->setLocalPosition(Vec3(0.0f));
            if (auto* keeper = getComponent<StationProducts>()) keeper->TakeProduct(product, place->position());
        }
    };
    if (!press) {
        makeProduct();
        setListBoxes(true);
        return;
    }
    // The press takes 0.5 s to reach full scale, makes the product, rests 2 s and takes 0.5 s to
    // return to 0.27, so the listed boxes stay off for about 3 s.
    tweens().scaleAxis(press, 1, 1.0f, 0.5f).onComplete([this, makeProduct, pressRef = Ref<Node>(press)] {
        makeProduct();
        if (!pressRef) {
            setListBoxes(true);
            return;
        }
        tweens().scaleAxis(pressRef.get(), 1, 0.27f, 0.5f).setDelay(2.0f).onComplete([this] {
            setListBoxes(true);
        });
    });
}

// --- juicer --------------------------------------------------------------------------------------

void Collider1::juicerButton() {
    setOwnBox(false);
    // This box and the trigger setting below last until finish in JucierREst undoes them, about 3
    // s later when a juice is served: 2 s of delay and 1 s of movement.
    setBoxEnabled(RequiredNodeBtnns.get(), true);
    if (RequiredNode)
        if (auto* box = RequiredNode->getComponent<BoxCollider2D>()) box->isTrigger = true;
    playAudio();
    invoke(&Collider1::JucierREst, 2.0f);
}

void Collider1::JucierREst() {
    if (RequiredParticels) RequiredParticels->Play();
    auto finish = [this] {
        setOwnBox(true);
        setBoxEnabled(RequiredNodeBtnns.get(), false);
        if (RequiredNode)
            if (auto* box = RequiredNode->getComponent<BoxCollider2D>()) box->isTrigger = false;
    };
    // Four juices to choose from; a shorter list chooses among what it has.
    const int choices = static_cast<int>(std::min<std::size_t>(4, RequiredNodeList.size()));
    // An empty list gives zero choices and no juice, and the list is then not indexed at all.
    Node* juice = choices > 0 ? RequiredNodeList[static_cast<std::size_t>(engine().random().Range(0, choices))].get()
                              : nullptr;
    // With no juice there is no move to wait for, so finish is called at once to free the button.
    if (!juice) {
        finish();
        return;
    }
    const Vec3 served(2.14f, -2.07f, 0.0f);
    Node* copy = engine().instantiate(juice, Vec3(1.11f, -1.68f, 0.0f), Quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The keeper is given the end point of the move, not the spot where the copy first appears.
    if (auto* keeper = getComponent<StationProducts>()) keeper->TakeProduct(copy, served);
    tweens().move(copy, served, 1.0f).onComplete(finish);
}

// --------------------------------------------------------------------------------------------------

void Collider1::describe(Fields<Collider1>& f) {
    f.field("RequiredNode", &Collider1::RequiredNode);
    f.field("RequiredNodeBtnns", &Collider1::RequiredNodeBtnns);
    f.field("RequiredNode1", &Collider1::RequiredNode1);
    f.field("isAllow", &Collider1::isAllow);
    f.field("Tractor", &Collider1::Tractor);
    f.field("RequiredParticels", &Collider1::RequiredParticels);
    f.field("RequiredAudios", &Collider1::RequiredAudios);
    f.field("RequiredNodeList", &Collider1::RequiredNodeList);
    f.field("counter", &Collider1::counter);
    f.field("AlotedNumber", &Collider1::AlotedNumber);
    f.field("RequiredSprite", &Collider1::RequiredSprite);
    f.field("RequiredListedSprite", &Collider1::RequiredListedSprite);
    f.field("DummyListedSprite", &Collider1::DummyListedSprite);
}

PLAYSET_COMPONENT(Collider1)

}  // namespace playset
