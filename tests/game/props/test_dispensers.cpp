// Dispensers tapped as a child taps them: the pool in order at a point, straight into the
// finger, used up with and without repeating, and the toaster whose machine runs while the
// toast slides out.
#include "engine/render/ParticleSystem.h"
#include "game/props/ObjectGenerator.h"
#include "HouseWorld.h"

namespace playset {
namespace {

class Dispensers : public test::HouseProps {
protected:
    void SetUp() override { open("house_dispensers.json"); }
    std::string parentOf(const std::string& path) {
        Node* p = w->node(path)->parent();
        return p ? p->path() : "";
    }
};

TEST_F(Dispensers, PoolStartsHiddenAndUndraggable) {
    for (const char* p : {"/Fruit0", "/Fruit1", "/Fruit2", "/Egg0", "/Toast1"}) {
        EXPECT_FALSE(w->node(p)->activeSelf()) << p;
        EXPECT_FALSE(draggable(p)) << p;
    }
}

TEST_F(Dispensers, RepeatingPoolHandsOutInOrderAndTakesTheFirstBackFromWhereverItIs) {
    auto* bowl = w->node("/Bowl")->getComponent<ObjectGenerator>();
    Node* fruit[] = {w->node("/Fruit0"), w->node("/Fruit1"), w->node("/Fruit2")};
    for (int i = 0; i < 3; ++i) {
        tap("/Bowl");
        w->seconds(1.0f);
        EXPECT_TRUE(fruit[i]->activeSelf());
        EXPECT_TRUE(fruit[i]->getComponent<Interactable>()->isAllowToDrag);
        EXPECT_EQ(bowl->currentIndexToActive, i + 1);
    }
    // Each settled on the plate under the bowl's point, the nearest free point each time.
    for (Node* f : fruit) {
        ASSERT_NE(f->parent(), nullptr);
        EXPECT_EQ(f->parent()->parent(), w->node("/Plate"));
    }
    // The child carries the first fruit off; the fourth tap brings it back to the plate.
    w->drag(fruit[0]->position(), {4.0f, -2.6f, 0}, 8);
    w->seconds(1.0f);
    EXPECT_EQ(fruit[0]->parent(), nullptr);
    tap("/Bowl");
    w->seconds(1.0f);
    EXPECT_EQ(bowl->currentIndexToActive, 1);
    ASSERT_NE(fruit[0]->parent(), nullptr);
    EXPECT_EQ(fruit[0]->parent()->parent(), w->node("/Plate"));
}

TEST_F(Dispensers, PickingDispenserPutsTheEggIntoTheFingerUntilItIsLetGo) {
    const Vec3 basket = w->node("/Basket")->position();
    w->touchDownAt(basket);
    w->frames(1);
    EXPECT_EQ(ItemMover::selectedItem.get(), w->node("/Egg0"));
    EXPECT_TRUE(w->node("/Egg0")->activeSelf());
    // It follows the finger.
    for (int i = 1; i <= 10; ++i) {
        w->touchMoveTo(basket + Vec3(0.3f * i, -0.4f * i, 0));
        w->frames(1);
    }
    EXPECT_NEAR(w->node("/Egg0")->position().x, basket.x + 3.0f, 0.05f);
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    EXPECT_EQ(parentOf("/Egg0"), "");
}

TEST_F(Dispensers, AnEggTheFingerCannotTakeJustNowSettlesInsteadOfHangingInTheAir) {
    Node* egg = w->node("/Egg0");
    ItemMover::instance->stop = true;  // as in the moment the mover is still letting go of the last object
    w->touchDownAt(w->node("/Basket")->position());
    w->frames(1);
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_TRUE(egg->activeSelf());
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    // It settled as a dropped object does: onto the plate below the basket.
    ASSERT_NE(egg->parent(), nullptr);
    EXPECT_EQ(egg->parent()->parent(), w->node("/Plate"));
}

TEST_F(Dispensers, ATapWhileSomethingIsCarriedOnlyHoldsThePan) {
    auto* basket = w->node("/Basket")->getComponent<ObjectGenerator>();
    ItemMover::selectedItem = w->node("/Plate");  // as while another finger-held object is carried
    basket->OnMouseDown();
    EXPECT_TRUE(CameraController::stop);
    EXPECT_EQ(basket->currentIndexToActive, 0);
    EXPECT_FALSE(w->node("/Egg0")->activeSelf());
}

TEST_F(Dispensers, UsedUpJarHandsOutItsSecondStockOneByOneAndThenNothing) {
    auto* jar = w->node("/Jar")->getComponent<ObjectGenerator>();
    Node* spare1 = w->node("/Jar/Spare1");
    Node* spare2 = w->node("/Jar/Spare2");
    for (int i = 0; i < 3; ++i) {
        tap("/Jar");
        w->seconds(0.4f);
    }
    EXPECT_EQ(jar->currentIndexToActive, 3);
    // The jar's child at position 1 each tap; "Out" at position 0 is never handed out.
    tap("/Jar");
    w->seconds(1.5f);
    EXPECT_EQ(spare1->parent(), nullptr);
    EXPECT_TRUE(spare1->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_NEAR(spare1->position().x, w->node("/Jar/Out")->position().x, 1e-3f);
    EXPECT_LT(spare1->position().y, w->node("/Jar/Out")->position().y) << "fell to the ground";
    EXPECT_EQ(spare2->parent(), w->node("/Jar"));
    tap("/Jar");
    w->seconds(1.5f);
    EXPECT_EQ(spare2->parent(), nullptr);
    // Only "Out" is left: further taps give nothing, but the tap sound is still asked for.
    const std::size_t sounds = w->audio().played.size();
    tap("/Jar");
    w->seconds(0.5f);
    EXPECT_EQ(w->node("/Jar")->childCount(), 1u);
    EXPECT_EQ(jar->currentIndexToActive, 3);
    EXPECT_GT(w->audio().played.size(), sounds);
}

TEST_F(Dispensers, ToasterRunsItsMachineWhileTheToastSlidesOutThenTheToastSettles) {
    auto* anim = w->node("/Toaster/Machine")->getComponent<Animator>();
    auto* smoke = w->node("/Toaster/Machine/Smoke")->getComponent<ParticleSystem>();
    auto* hum = w->node("/Toaster/Fridge")->getComponent<AudioSource>();
    Node* toast = w->node("/Toast0");
    const float outX = w->node("/Toaster/Out")->position().x;
    tap("/Toaster");
    w->seconds(0.5f);
    EXPECT_TRUE(anim->enabled());
    EXPECT_TRUE(smoke->isEmitting());
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_GT(toast->position().x, outX);
    EXPECT_FALSE(toast->getComponent<Interactable>()->isAllowToDrag) << "not grabbed half way out";
    w->seconds(1.2f);
    EXPECT_FALSE(anim->enabled());
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_FALSE(hum->isPlaying());
    EXPECT_TRUE(toast->getComponent<Interactable>()->isAllowToDrag);
    // Slid 2 units to the right, onto the plate below: it settles on a free point there.
    ASSERT_NE(toast->parent(), nullptr);
    EXPECT_EQ(toast->parent()->parent(), w->node("/Plate"));
}

TEST_F(Dispensers, ASecondToastWhileTheFirstSlidesSettlesToo) {
    Node* first = w->node("/Toast0");
    Node* second = w->node("/Toast1");
    tap("/Toaster");
    w->seconds(0.3f);
    tap("/Toaster");
    w->seconds(2.0f);
    ASSERT_NE(first->parent(), nullptr);
    ASSERT_NE(second->parent(), nullptr);
    EXPECT_NE(first->parent(), second->parent());
    EXPECT_FALSE(w->node("/Toaster/Fridge")->getComponent<AudioSource>()->isPlaying());
}

}  // namespace
}  // namespace playset
