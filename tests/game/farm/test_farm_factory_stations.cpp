// The contact stations added to the real factory: a fruit put in the bin taken away, and the
// topping jar swapping with the dispenser.
#include <filesystem>

#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "game/activities/Collider1.h"
#include "game/props/ObjectGenerator.h"
#include "FarmWorld.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

// Loads the scene from the content directory instead of a small fixture, so these tests rely on
// the node names, positions and timings of the real factory. Both tests move the camera to their
// own part of the line first or midway and run a frame before touching anything there.
class FactoryContactStations : public test::FarmTest {
protected:
    void SetUp() override {
        w = test::World::fromFile(fs::path(PLAYSET_CONTENT_DIR) / "scenes" / "factory.json");
        w->frames(2);
        w->node("/Main Camera")->setPosition(Vec3(8.5f, 0.0f, -10.0f));  // the right end, where fruit tumbles down
        w->frames(1);
    }
};

TEST_F(FactoryContactStations, FruitPutInTheBinIsTakenAway) {
    w->node("/Main Camera")->setPosition(Vec3(-1.0f, 0.0f, -10.0f));
    w->frames(1);
    Node* plate = w->node("/FruitPlate/FruitPoint");
    tapAt(w->node("/Fruit2")->position());
    // Time for the tapped fruit to reach the plate; the assertion guards the child(0) below.
    w->seconds(3.1f);
    ASSERT_EQ(plate->childCount(), 1u);
    // A Ref turns false once its node is destroyed, so it can be tested afterwards, where a raw
    // pointer would dangle.
    Ref<Node> fruit(plate->child(0));
    EXPECT_EQ(fruit->tag, "Fruit");
    w->drag(fruit->position(), w->node("/Destroyer")->position(), 12);
    w->frames(2);
    EXPECT_FALSE(fruit);
    w->touchUp();
    w->seconds(0.3f);
}

TEST_F(FactoryContactStations, ToppingJarSwapsTheDispensersToppingsAndBack) {
    auto* dispenser = w->node("/ToppingDispenser")->getComponent<ObjectGenerator>();
    // The parent's name tells which set the dispenser holds: slot 0 starts under Sprinkles and
    // must be under Cherries after the swap.
    Node* first = dispenser->arrayOfObjectsHolding[0].get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent()->name, "Sprinkles");
    w->node("/Main Camera")->setPosition(Vec3(1.0f, 0.0f, -10.0f));
    w->frames(1);
    dropAt("/ToppingChanger", w->node("/ToppingDispenser")->position());
    w->seconds(1.0f);
    EXPECT_EQ(dispenser->arrayOfObjectsHolding[0]->parent()->name, "Cherries");
    EXPECT_EQ(w->node("/ToppingDispenser")->getComponent<SpriteRenderer>()->sprite->path, "farm/topping_jar_cherries.svg");
    // The dispenser now hands out cherries, straight into the finger.
    w->touchDownAt(w->node("/ToppingDispenser")->position());
    w->frames(2);
    w->touchUp();
    w->seconds(0.5f);
    // Read from the slot again, since the swap replaced what first pointed to.
    Node* handed = dispenser->arrayOfObjectsHolding[0].get();
    EXPECT_EQ(handed->name, "Cherries0");
    EXPECT_TRUE(handed->activeSelf());
    EXPECT_TRUE(handed->getComponent<Interactable>()->isAllowToDrag);
    // The same jar put on the dispenser a second time must bring the first set back.
    dropAt("/ToppingChanger", w->node("/ToppingDispenser")->position());
    w->seconds(1.0f);
    EXPECT_EQ(dispenser->arrayOfObjectsHolding[0]->parent()->name, "Sprinkles");
}

}  // namespace
}  // namespace playset
