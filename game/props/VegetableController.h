#pragma once
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"

namespace playset {

// A grown vegetable still in the dirt: pulling it out fades the dirt away and hands the
// vegetable to the child; the patch itself goes once the dirt has faded.
class VegetableController : public Behaviour {
public:
    std::vector<Ref<SpriteRenderer>> arrayOfDirt{2};
    Ref<Node> VegetableObject;

    // Bound in the scene (the patch's animation event, or a control).
    void PickUpVegetable();
    void hideDirt();
    void DestroyMe();

    static void describe(Fields<VegetableController>& f);
};

// A picture that turns into another at the first tap, once.
class Veggies : public Behaviour {
public:
    SpriteRef veg;
    bool chek = false;

    void onPointerDown() override;
    static void describe(Fields<Veggies>& f);
};

}  // namespace playset
