#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/content/Assets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Ref.h"
#include "engine/physics/Colliders.h"

namespace playset {

class Node;

// The factory's machines: every pressable station of the line is this one behaviour, told
// apart by the name of the node it sits on ("IceCreamBtn", "valve", "Tap2", ...). Each station
// reads the same general fields with a meaning of its own; contact-driven stations (mud, water,
// fruit destroyer and waker, topping changer) share the class and hook in through the trigger
// callback.
class Collider1 : public Behaviour {
public:
    Ref<Node> RequiredNode;
    Ref<Node> RequiredNodeBtnns;
    Ref<Node> RequiredNode1;
    bool isAllow = false;
    bool Tractor = false;
    Ref<ParticleSystem> RequiredParticels;
    Ref<AudioSource> RequiredAudios;
    std::vector<Ref<Node>> RequiredNodeList;
    RoutineId co = 0;  // the valve's running drain
    int counter = 0;
    int AlotedNumber = 0;
    SpriteRef RequiredSprite;
    std::vector<Ref<Node>> RequiredListedSprite;
    std::vector<Ref<Node>> DummyListedSprite;

    void onPointerDown() override;
    // The contact stations: mud, watering, fruit destroyer and waker, topping changer.
    void onTriggerEnter(Collider2D& other) override;

    // The mud or water fading in one step every 0.4 s; `temp` is this station, `other` the visitor.
    Routine ChangeColor(Ref<Node> temp, Ref<Node> other);
    // Exchanges the first entries of this changer's templates with the dispenser's of `other`.
    void CallingtoReplace(Node* other);

    // The juicer's delayed step, 2 s after its button was pressed.
    void JucierREst();
    // The valve's drain: lowers the level picture step by step while the valve is open.
    Routine CallingMilkScale();
    // The cream rising on a cone's cream picture.
    Routine IceCreamReady(Ref<Node> cream);

    static void describe(Fields<Collider1>& f);

    // The box collider of a node switched on or off; nodes without one are left alone.
    static void setBoxEnabled(Node* node, bool enabled);

private:
    void iceCreamButton();
    void lever(bool withEffect);
    void valve();
    void tap();
    void secondTap();
    void milkButton();
    void fruitButton();
    void juicerButton();

    void mudBath(Node* other);
    void watering(Node* other);
    void wakeFruit(Node* other);
    void changeTopping(Node* other);
    void finishBath(Node* other);
    void finishWatering(Node* other);

    void playAudio();
    void setOwnBox(bool enabled) { setBoxEnabled(node(), enabled); }
    void setListBoxes(bool enabled);
};

}  // namespace playset
