// The fruit crate on its shelf and the mat below it, played on the real factory: a tap tips the
// crate, a fruit tumbles down as no toy yet, the mat wakes it into one on the floor, and the
// fruit counts with the fruit machine's, never piling up.
#include <filesystem>
#include <map>

#include "FactoryWorld.h"

#include "game/activities/StationProducts.h"
#include "game/input/ItemMover.h"

namespace playset::test::factory {
namespace {

std::unique_ptr<World> hall() {
    auto w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "factory.json");
    w->frames(2);
    return w;
}

std::vector<Node*> fruitIn(World& w) {
    std::vector<Node*> out;
    for (Node* n : w.engine().findAllWithTag("Fruit"))
        if (!n->isDestroyed()) out.push_back(n);
    return out;
}

// The tap a child gives the crate: on its picture's middle.
void tapCrate(World& w) {
    const Bounds b = w.node("/FruitCrate")->getComponent<BoxCollider2D>()->bounds();
    w.touchDownAt(Vec3(b.center.x, b.center.y, 0.0f));
    w.frames(1);
    w.touchUp();
    w.frames(1);
}

// Taps the crate and returns the fruit it tips out.
Node* tipOne(World& w) {
    const auto before = fruitIn(w);
    tapCrate(w);
    w.seconds(0.3f);
    for (Node* f : fruitIn(w))
        if (std::find(before.begin(), before.end(), f) == before.end()) return f;
    return nullptr;
}

bool falling(Node* fruit) { return fruit->getComponent<Rigidbody2D>() != nullptr; }

float bottomOf(Node* n) { return n->getComponent<SpriteRenderer>()->bounds().min().y; }

TEST(FactoryFruitCrate, ATappedCrateTipsOutAFruitThatLandsOnTheMatAsAToy) {
    auto w = hall();
    Node* crate = w->node("/FruitCrate");
    tapCrate(*w);
    w->frames(3);
    EXPECT_LT(angleGap(0.0f, crate->eulerAngles().z), -1.0f) << "the crate leans over to the mat";
    EXPECT_EQ(plays(*w, "crate_tip.ogg"), 1);
    w->seconds(0.3f);
    const auto made = fruitIn(*w);
    ASSERT_EQ(made.size(), 1u);
    Ref<Node> fruit(made.front());
    EXPECT_EQ(fruit->name, "Strawberry") << "the kinds come out in turn, the first first";
    ASSERT_TRUE(falling(fruit.get()));
    EXPECT_FALSE(fruit->getComponent<Interactable>()->isAllowToDrag);

    // A child grabbing at it in the air gets nothing: it is not a toy while it falls.
    w->seconds(0.2f);
    ASSERT_TRUE(falling(fruit.get()));
    w->touchDownAt(fruit->position());
    w->frames(2);
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    w->touchUp();
    w->frames(1);

    for (int i = 0; i < 180 && falling(fruit.get()); ++i) w->frames(1);
    ASSERT_FALSE(falling(fruit.get())) << "the mat caught it";
    EXPECT_EQ(plays(*w, "fruit_bump.ogg"), 1);
    w->seconds(1.0f);
    EXPECT_NEAR(crate->eulerAngles().z, 0.0f, 1e-3f) << "the crate stands upright again";
    const float floor = w->node("/Ground")->position().y;
    EXPECT_NEAR(fruit->position().x, w->node("/Waker")->position().x, 1e-3f);
    EXPECT_NEAR(bottomOf(fruit.get()), floor, 0.02f) << "standing on the floor line at the mat";
    EXPECT_NEAR(angleGap(fruit->eulerAngles().z, 0.0f), 0.0f, 1e-3f) << "upright after its tumble";
    EXPECT_TRUE(fruit->getComponent<Interactable>()->isAllowToDrag);
    w->seconds(1.0f);
    EXPECT_NEAR(bottomOf(fruit.get()), floor, 0.02f) << "and it stays there";

    // Now it is a toy: the child carries it to the juicer's shelf.
    Node* spot = w->node("/JuiceShelf/JuiceSpot3");
    w->drag(fruit->position(), spot->position());
    w->seconds(0.6f);
    EXPECT_EQ(fruit->parent(), spot);
}

TEST(FactoryFruitCrate, ATapWhileItLeansGivesNoSecondFruit) {
    auto w = hall();
    tapCrate(*w);
    w->frames(4);
    tapCrate(*w);
    w->seconds(1.0f);
    EXPECT_EQ(fruitIn(*w).size(), 1u);
    tapCrate(*w);  // upright again, it answers
    w->seconds(0.4f);
    EXPECT_EQ(fruitIn(*w).size(), 2u);
}

TEST(FactoryFruitCrate, NewFruitClearsTheMatAndEachKindCountsWithTheFruitMachine) {
    auto w = hall();
    // The fruit machine makes a strawberry first; the child leaves it on the floor.
    press(*w, "/Fruit1");
    w->seconds(3.1f);
    Node* plate = w->node("/FruitPlate/FruitPoint");
    ASSERT_EQ(plate->childCount(), 1u);
    w->drag(plate->child(0)->position(), {-1.0f, -4.2f, 0});
    w->seconds(0.6f);

    const Vec3 mat = w->node("/Waker")->position();
    std::map<std::string, int> kinds;
    for (int i = 0; i < 12; ++i) {
        Node* f = tipOne(*w);
        ASSERT_TRUE(f) << "tap " << i + 1;
        ++kinds[f->name];
        w->seconds(2.0f);
        int onTheMat = 0;
        for (Node* g : fruitIn(*w)) onTheMat += !g->parent() && glm::distance(Vec2(g->position()), Vec2(mat)) < 0.8f;
        EXPECT_EQ(onTheMat, 1) << "one fruit on the mat after tap " << i + 1;
        if (i % 3 == 2) {  // now and then the child carries the one on the mat off to the floor
            w->drag(f->position(), {-2.0f + 0.6f * static_cast<float>(i / 3), -4.2f, 0});
            w->seconds(0.6f);
        }
    }
    for (const char* k : {"Strawberry", "Banana", "Orange", "Grapes"}) EXPECT_EQ(kinds[k], 3) << k << " in turn";
    const char* buttons[] = {"/Fruit1", "/Fruit2", "/Fruit3", "/Fruit4"};
    int total = 0;
    for (const char* b : buttons) {
        const int n = w->node(b)->getComponent<StationProducts>()->ProductCount();
        EXPECT_LE(n, 3) << b;
        total += n;
    }
    EXPECT_EQ(static_cast<int>(fruitIn(*w).size()), total) << "every fruit in the hall is counted by its kind";
    EXPECT_GT(plays(*w, "poof.ogg"), 0);
}

TEST(FactoryFruitCrate, AFruitHeldOverTheMatStaysInTheHandWhileAnotherLands) {
    auto w = hall();
    Ref<Node> first(tipOne(*w));
    ASSERT_TRUE(first);
    w->seconds(2.0f);
    ASSERT_TRUE(first->getComponent<Interactable>()->isAllowToDrag);
    // The child taps the crate again and at once lifts the fruit on the mat, keeping it over the
    // mat while the next one tumbles down onto it.
    tapCrate(*w);
    w->frames(6);  // a child's hand moving from the crate to the mat
    const Vec3 over = w->node("/Waker")->position() + Vec3(0.0f, 0.9f, 0.0f);
    w->touchDownAt(first->position());
    w->frames(1);
    w->touchMoveTo(over + Vec3(0.0f, 1.2f, 0.0f));  // up off the mat, and back down over it
    w->frames(2);
    w->touchMoveTo(over);
    w->frames(2);
    ASSERT_EQ(ItemMover::selectedItem.get(), first.get());
    w->seconds(2.5f);
    ASSERT_EQ(fruitIn(*w).size(), 2u) << "the next one came down";
    EXPECT_TRUE(first) << "the held fruit is not cleared away";
    EXPECT_EQ(ItemMover::selectedItem.get(), first.get());
    EXPECT_NEAR(first->position().y, over.y, 1e-3f) << "nor settled out of the finger";
    EXPECT_EQ(first->getComponent<SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
}

}  // namespace
}  // namespace playset::test::factory
