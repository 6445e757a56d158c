// The contact stations carried to as a child carries things: the pig pulled into the mud and
// the watering can into place while their pictures fade in, released at the end and never again;
// fruit removed by the destroyer and woken by the waker; the topping card swapping with its
// dispenser.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/activities/Collider1.h"
#include "game/input/ItemMover.h"
#include "game/props/ObjectGenerator.h"
#include "FarmWorld.h"

namespace playset {
namespace {

class Stations : public test::FarmTest {
protected:
    void SetUp() override { open("farm_stations.json"); }
    Collider1* station(const std::string& path) { return w->node(path)->getComponent<Collider1>(); }
    bool boxOn(const std::string& path) { return w->node(path)->getComponent<BoxCollider2D>()->enabled(); }
    float alpha(const std::string& path) { return w->node(path)->getComponent<SpriteRenderer>()->color.a; }
    // Carries `path` to `to` and keeps the finger down there.
    void carryAndHold(const std::string& path, Vec3 to) {
        const Vec3 from = w->node(path)->position();
        w->touchDownAt(from);
        w->frames(1);
        for (int i = 1; i <= 10; ++i) {
            w->touchMoveTo(from + (to - from) * (static_cast<float>(i) / 10.0f));
            w->frames(1);
        }
    }
};

struct FadeCase {
    const char* station;
    const char* visitor;
    Vec3 offset;       // where the visitor is pulled, from the station
    float fullAlpha;   // where the fade stops
    float fadeSeconds; // from the end of the pull to the end of the fade
    const char* name;
};

class FadeStations : public Stations, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeStations, PullFadeReleaseAndLaterContactsIgnored) {
    const FadeCase& c = GetParam();
    const std::string st = std::string("/") + c.station, vis = std::string("/") + c.visitor;
    Node* visitor = w->node(vis);
    const Vec3 target = w->node(st)->position() + c.offset;
    carryAndHold(vis, w->node(st)->position() + Vec3(0.3f, 0.2f, 0.0f));
    // The station takes it out of the finger at the first touch and pulls it into place.
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    EXPECT_FALSE(boxOn(st));
    EXPECT_FALSE(boxOn(vis));
    w->touchUp();
    w->seconds(0.55f);
    // Out of the finger without the item mover's settling, it still leaves the drag layer.
    for (auto* r : visitor->getComponentsInChildren<SpriteRenderer>(true)) EXPECT_EQ(r->sortingLayerName, "Default");
    EXPECT_NEAR(visitor->position().x, target.x, 1e-3f);
    EXPECT_NEAR(visitor->position().y, target.y, 1e-3f);
    w->seconds(0.45f);
    // Every step sets the colour to white whatever the authored tint.
    const Color tint = w->node(st)->getComponent<SpriteRenderer>()->color;
    EXPECT_FLOAT_EQ(tint.r, 1.0f);
    EXPECT_FLOAT_EQ(tint.g, 1.0f);
    EXPECT_NEAR(tint.a, 0.05f, 1e-4f);
    EXPECT_FALSE(station(st)->isAllow);

    const float done = 1.0f + until([&] { return station(st)->isAllow; }, 12.0f);
    EXPECT_NEAR(done, 0.5f + c.fadeSeconds, 0.1f);
    EXPECT_NEAR(alpha(st), c.fullAlpha, 1e-3f);
    EXPECT_TRUE(boxOn(st));
    EXPECT_TRUE(boxOn(vis));
    EXPECT_TRUE(boxOn(c.station == std::string("Mud") ? "/Brush" : "/Duck"));

    // A finished station ignores the visitor coming back.
    w->seconds(1.0f);
    carryAndHold(vis, w->node(st)->position());
    EXPECT_EQ(ItemMover::selectedItem.get(), visitor);
    EXPECT_TRUE(boxOn(st));
    w->touchUp();
    w->seconds(0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Stations, FadeStations,
    ::testing::Values(FadeCase{"Mud", "Rambhi", {0, 0, 0}, 1.0f, 8.4f, "MudBath"},
                      FadeCase{"WaterLayer", "WaterSupply", {2.5f, 1.0f, 0}, 0.4f, 3.6f, "Watering"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stations, PigPlaysItsBathAnimationAndStopsItAtTheEnd) {
    auto* animator = w->node("/Rambhi")->getComponent<Animator>();
    carryAndHold("/Rambhi", w->node("/Mud")->position());
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_TRUE(animator->enabled());
    EXPECT_EQ(animator->currentState(), "rambhaa");
    until([&] { return station("/Mud")->isAllow; }, 12.0f);
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(animator->currentState(), "New State");
}

TEST_F(Stations, WateringCanPoursWithItsSoundWhileTheWaterFillsThenTipsAway) {
    Node* can = w->node("/WaterSupply");
    auto* stream = w->node("/WaterSupply/Spout/Stream")->getComponent<ParticleSystem>();
    auto* sound = w->node("/WaterLayer")->getComponent<AudioSource>();
    carryAndHold("/WaterSupply", w->node("/WaterLayer")->position());
    w->touchUp();
    w->seconds(1.2f);
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_NEAR(can->eulerAngles().z, 0.0f, 0.5f);
    until([&] { return station("/WaterLayer")->isAllow; }, 6.0f);
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_FALSE(sound->isPlaying());
    w->seconds(0.6f);
    EXPECT_NEAR(can->eulerAngles().z, 300.0f, 0.5f);
}

TEST_F(Stations, FruitOnTheMudIsIgnored) {
    carryAndHold("/Plum", w->node("/Mud")->position());
    EXPECT_EQ(ItemMover::selectedItem.get(), w->node("/Plum"));
    EXPECT_TRUE(boxOn("/Mud"));
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_FLOAT_EQ(alpha("/Mud"), 0.0f);
}

TEST_F(Stations, DestroyerRemovesTheFruitThatTouchesIt) {
    Ref<Node> fruit(w->node("/Strawberry"));
    carryAndHold("/Strawberry", w->node("/Destroyer")->position());
    w->frames(2);
    EXPECT_FALSE(fruit);
    w->touchUp();
    w->seconds(0.5f);
    EXPECT_EQ(w->engine().find("Strawberry"), nullptr);
}

TEST_F(Stations, WakerTakesTheFallingFruitsBodyAndSettlesItOnTheGroundDraggable) {
    Node* fruit = w->node("/FallingFruit");
    until([&] { return fruit->getComponent<Rigidbody2D>() == nullptr; }, 3.0f);
    EXPECT_TRUE(fruit->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_TRUE(fruit->getComponent<BoxCollider2D>()->isTrigger);
    w->seconds(2.0f);
    const float rest = fruit->position().y;
    EXPECT_LT(rest, w->node("/Waker")->position().y);
    EXPECT_GT(rest, -3.8f);  // on the ground, not through it
    w->seconds(2.0f);
    EXPECT_FLOAT_EQ(fruit->position().y, rest);
}

TEST_F(Stations, AFruitCarriedAcrossTheWakerStaysInTheFinger) {
    Node* plum = w->node("/Plum");
    const Vec3 over = w->node("/Waker")->position() + Vec3(0.2f, 0.1f, 0.0f);
    carryAndHold("/Plum", over);
    w->seconds(1.0f);  // the finger rests on the mat
    EXPECT_EQ(ItemMover::selectedItem.get(), plum);
    EXPECT_NEAR(plum->position().x, over.x, 1e-3f);
    EXPECT_NEAR(plum->position().y, over.y, 1e-3f) << "not settled out of the hand";
    EXPECT_EQ(plum->getComponent<SpriteRenderer>()->sortingLayerName, "Drag_Layer");
    EXPECT_FALSE(plum->getComponent<BoxCollider2D>()->isTrigger);
    // Carried on and let go beside the mat, it settles as any dropped fruit does.
    const Vec3 beside = over + Vec3(-3.0f, 0.0f, 0.0f);
    w->touchMoveTo(beside);
    w->frames(1);
    w->touchUp();
    w->seconds(1.0f);
    EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    EXPECT_EQ(plum->getComponent<SpriteRenderer>()->sortingLayerName, "Default");
    EXPECT_NEAR(plum->position().x, beside.x, 1e-3f);
}

TEST_F(Stations, ToppingCardSwapsPicturesAndListsAndASecondDropSwapsBack) {
    auto* card = station("/ToppingChanger");
    auto* dispenser = w->node("/Dispenser")->getComponent<ObjectGenerator>();
    auto* cardPicture = w->node("/ToppingChanger")->getComponent<SpriteRenderer>();
    auto* dispenserPicture = w->node("/Dispenser")->getComponent<SpriteRenderer>();
    const auto cardSprite = cardPicture->sprite, dispenserSprite = dispenserPicture->sprite;
    auto names = [](const std::vector<Ref<Node>>& list) {
        std::string s;
        for (auto& n : list) s += (n ? n->name : std::string("-")) + " ";
        return s;
    };
    for (int drop = 1; drop <= 2; ++drop) {
        dropAt("/ToppingChanger", w->node("/Dispenser")->position());
        w->seconds(1.0f);
        const bool swapped = drop == 1;
        EXPECT_EQ(cardPicture->sprite, swapped ? dispenserSprite : cardSprite) << "drop " << drop;
        EXPECT_EQ(dispenserPicture->sprite, swapped ? cardSprite : dispenserSprite) << "drop " << drop;
        EXPECT_EQ(names(dispenser->arrayOfObjectsHolding), swapped ? "B0 B1 A2 " : "A0 A1 A2 ") << "drop " << drop;
        EXPECT_EQ(names(card->RequiredListedSprite), swapped ? "A0 A1 " : "B0 B1 ") << "drop " << drop;
    }
}

}  // namespace
}  // namespace playset
