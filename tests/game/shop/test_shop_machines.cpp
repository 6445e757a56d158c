// Each machine of the shop reacting to goods a child carries into it.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UIElements.h"
#include "game/interaction/Interactable.h"
#include "game/props/ScaningMachines.h"
#include "support/World.h"

namespace playset::test {
namespace {

// Carries goods from one fixture scene into the shop's machines and checks how each reacts once an
// object has snapped to its point P0. Goods are looked up once by their starting path and kept as
// pointers, because placing them changes their parent and so their path. A carry is a drag
// followed by a settling wait, which tests shorten when they need to look in the middle of a
// reaction. The converter and the scale give varying results, so they are run for many rounds and
// checked for range and spread.
class ShopMachines : public ::testing::Test {
protected:
    ShopMachines() : w(fixture("shop_machines.json")) {
        w.frames(2);
        for (const char* name : {"/Box1", "/Box2", "/Box3", "/Jug", "/Plain"}) goods[name] = w.node(name);
    }
    // Carries what lies at `what` into the machine and waits out the release and the snap.
    // Goods by their starting path; they move about the hierarchy as they are placed.
    Node* n(const std::string& what) { return goods.at(what); }
    // Starts from where the object lies now, so it can be carried again after a drop. The default
    // wait covers the release and the snap; the reaction may need longer.
    void carryInto(const std::string& what, const std::string& machine, float settle = 0.4f) {
        w.drag(n(what)->position(), w.node(machine)->position(), 6);
        w.seconds(settle);
    }
    bool onPoint(const std::string& what, const std::string& machine) {
        return n(what)->parent() == w.node(machine + "/P0");
    }
    bool draggable(const std::string& what) { return n(what)->getComponent<Interactable>()->isAllowToDrag; }
    // Compares whole lines, so a longer line that merely contains the text does not count.
    bool logged(const std::string& line) {
        for (const auto& l : w->log().lines())
            if (l == line) return true;
        return false;
    }
    World w;
    std::map<std::string, Node*> goods;
};

TEST_F(ShopMachines, TurntableTurnsItsPointAQuarterAndStaysTurned) {
    carryInto("/Box1", "/Turntable");
    ASSERT_TRUE(onPoint("/Box1", "/Turntable"));
    w.seconds(0.6f);
    // The turn is made by the point, and the box follows as its child. The three angles together
    // tell this apart from turning the box or the whole machine.
    EXPECT_NEAR(w.node("/Turntable/P0")->eulerAngles().z, 90.0f, 0.5f);
    EXPECT_NEAR(n("/Box1")->eulerAngles().z, 90.0f, 0.5f) << "the box turns with the point";
    EXPECT_NEAR(w.node("/Turntable")->eulerAngles().z, 0.0f, 1e-3f) << "the machine itself stays put";
}

TEST_F(ShopMachines, ADisabledMachineTakesTheObjectButDoesNotReact) {
    // Snapping to the point does not depend on this component; only the reaction does. The 1 s
    // wait matches the 0.4 s and 0.6 s of the test above, by which time an enabled machine has
    // finished its turn.
    w.node("/Turntable")->getComponent<ScaningMAchine>()->setEnabled(false);
    carryInto("/Box1", "/Turntable", 1.0f);
    ASSERT_TRUE(onPoint("/Box1", "/Turntable"));
    EXPECT_NEAR(w.node("/Turntable/P0")->eulerAngles().z, 0.0f, 1e-3f);
}

TEST_F(ShopMachines, TrapdoorLetsTheBoxFallUnderPhysicsThenHandsItBack) {
    // Shorter than the usual wait, to catch the box soon after the machine has let go of it and
    // while it is still falling.
    carryInto("/Box2", "/Trapdoor", 0.35f);
    Node* box = n("/Box2");
    ASSERT_EQ(box->parent(), nullptr) << "detached to the scene's root";
    auto* body = box->getComponent<Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->gravityScale, 0.5f);
    EXPECT_FALSE(box->getComponent<Collider2D>()->isTrigger);
    EXPECT_FALSE(draggable("/Box2"));
    const float top = box->position().y;
    w.seconds(0.5f);
    const float fell = top - box->position().y;
    // Half gravity: about 0.5 * 0.5 * 9.81 * 0.5^2 = 0.61 in half a second.
    EXPECT_GT(fell, 0.4f);
    // The box may already be moving when `top` is read, so it can fall further than the 0.61
    // reckoned from rest. The upper bound leaves room for that and still rules out full gravity,
    // about 1.23.
    EXPECT_LT(fell, 0.9f);
    w.seconds(3.0f);
    EXPECT_GT(box->position().y, -4.6f) << "it comes to rest on the ground, not through it";
    EXPECT_LT(box->position().y, -3.5f);
    EXPECT_FALSE(draggable("/Box2")) << "still lying where it fell";

    // A moment later it is back where it stood, as it stood, and can be carried again.
    w.seconds(ScaningMAchine3::kHandBackSeconds - 3.3f);
    // The waits since the drag add up to 0.35 + 0.5 + 3.0 s and then the hand-back time less 3.3
    // s, which is 0.55 s past the hand-back.
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_NEAR(box->position().x, -3.0f, 1e-3f);
    EXPECT_NEAR(box->position().y, -3.0f, 1e-3f);
    EXPECT_TRUE(draggable("/Box2"));
    EXPECT_TRUE(box->getComponent<Collider2D>()->isTrigger) << "a trigger again, as it was made";
    // The body is given two frames to disappear, and the box must not sink during them.
    w.frames(2);
    EXPECT_EQ(box->getComponent<Rigidbody2D>(), nullptr);
    EXPECT_NEAR(box->position().y, -3.0f, 1e-3f) << "and no longer falls";
    // A second machine must accept the box, which shows that the hand-back left it fully usable.
    carryInto("/Box2", "/Turntable");
    EXPECT_TRUE(onPoint("/Box2", "/Turntable"));
}

TEST_F(ShopMachines, ConverterSwallowsAndGivesBackOneOfItsFirstFourLooks) {
    auto* converter = w.node("/Converter")->getComponent<ScaningMAchine4>();
    // Six looks make the test meaningful: indices 0 to 3 exist, and there are two more that must
    // not come up.
    ASSERT_EQ(converter->arrayOfPlantsTemplates.size(), 6u);
    std::set<const Sprite*> firstFour;
    for (int i = 0; i < 4; ++i) firstFour.insert(converter->arrayOfPlantsTemplates[static_cast<std::size_t>(i)].get());
    std::set<const Sprite*> seen;
    const std::string boxes[] = {"/Box1", "/Box2", "/Box3", "/Plain"};
    for (int round = 0; round < 24; ++round) {
        // The same remainder later picks the place where the box is put down, at x = -6, -4, -2 or
        // 0, so the four boxes do not pile up and each drag finds its own.
        const std::string& box = boxes[round % 4];
        carryInto(box, "/Converter", 0.35f);
        Node* item = n(box);
        ASSERT_TRUE(onPoint(box, "/Converter")) << "round " << round;
        EXPECT_FALSE(draggable(box));
        EXPECT_TRUE(w.node("/Converter")->getComponent<AudioSource>()->isPlaying()) << "its working sound";
        // One round runs on a fixed timeline: on the point at 0.35 s, shrunk to almost nothing at
        // 1.3 s, and back at full size with its new look at 1.9 s.
        w.seconds(0.95f);
        EXPECT_LT(item->localScale().x, 0.1f) << "swallowed";
        w.seconds(0.6f);
        EXPECT_EQ(item->parent(), nullptr) << "given back loose in the shop";
        EXPECT_TRUE(draggable(box));
        EXPECT_NEAR(item->localScale().x, 1.0f, 1e-4f);
        const Sprite* look = item->getComponent<SpriteRenderer>()->sprite.get();
        EXPECT_TRUE(firstFour.count(look)) << "round " << round;
        seen.insert(look);
        // Back out of the converter's outlet, to make room for the next round.
        w.drag(item->position(), Vec3(-6.0f + static_cast<float>(round % 4) * 2.0f, -3.0f, 0), 4);
        w.seconds(1.0f);
    }
    // If draws are even and independent, a given look is missed in all 24 rounds with a chance of
    // 0.75^24, about one in a thousand.
    EXPECT_EQ(seen.size(), 4u) << "every one of the four looks comes up in 24 rounds";
}

TEST_F(ShopMachines, ConverterWithFewerLooksUsesWhatItHasAndWithNoneKeepsTheLook) {
    auto* converter = w.node("/Converter")->getComponent<ScaningMAchine4>();
    // Held by value, so it remains valid when the list it came from is replaced on the next line.
    const SpriteRef only = converter->arrayOfPlantsTemplates[1];
    converter->arrayOfPlantsTemplates = {only};
    carryInto("/Box1", "/Converter", 2.0f);
    EXPECT_EQ(n("/Box1")->getComponent<SpriteRenderer>()->sprite, only);

    converter->arrayOfPlantsTemplates.clear();
    const SpriteRef before = n("/Box3")->getComponent<SpriteRenderer>()->sprite;
    carryInto("/Box3", "/Converter", 2.0f);
    EXPECT_EQ(n("/Box3")->getComponent<SpriteRenderer>()->sprite, before);
    // With no look to give, the converter must still finish its round and release the box.
    EXPECT_TRUE(draggable("/Box3"));
}

TEST_F(ShopMachines, EmptierDrainsTheJugAndSendsWhatItsTrayHeldHome) {
    Node* straw = w.node("/Jug/Tray/Holder/Spot/Straw");
    w.drag(straw->position(), Vec3(6, 0, 0), 4);  // the straw leaves its spot, and lands back in it
    w.seconds(1.0f);
    carryInto("/Jug", "/Emptier");
    auto* juice = n("/Jug")->find("Juice")->getComponent<SpriteRenderer>();
    EXPECT_FLOAT_EQ(juice->size.y, 0.0f);
    // Draining sets only the height of the fill to zero.
    EXPECT_FLOAT_EQ(juice->size.x, 0.6f) << "keeps its width";
    EXPECT_FALSE(draggable("/Jug"));
    EXPECT_EQ(straw->parent(), n("/Jug")->find("Tray/Holder/Spot"));
}

TEST_F(ShopMachines, EmptierResetsNothingWhenTheTrayHoldsNothingAndCopesWithAPlainBox) {
    Node* straw = w.node("/Jug/Tray/Holder/Spot/Straw");
    straw->setParent(nullptr);
    // Placed after leaving its parent, so the straw lies loose at the scene's root and the tray's
    // spot is empty when the jug arrives.
    straw->setPosition(Vec3(6, 0, 0));
    carryInto("/Jug", "/Emptier");
    EXPECT_EQ(straw->parent(), nullptr);
    EXPECT_FALSE(draggable("/Jug"));
    // A box with no fill picture and no tray: locked in, nothing else happens.
    w.drag(n("/Plain")->position(), Vec3(-6, 2.5f, 0), 4);
    w.seconds(1.0f);
}

TEST_F(ShopMachines, GateLightsItsLampFromTheStartForEachArrival) {
    auto* lamp = w.node("/Gate/Light")->getComponent<Animator>();
    ASSERT_FALSE(lamp->enabled());
    carryInto("/Box1", "/Gate");
    EXPECT_TRUE(logged("Cheks"));
    EXPECT_TRUE(lamp->enabled());
    EXPECT_EQ(lamp->currentState(), "flash");
    // The lamp's clock must have begun with this arrival, so it cannot be ahead of the 0.4 s
    // waited since the drag.
    EXPECT_LT(lamp->stateTime(), 0.4f);
    w.seconds(1.0f);
    w.drag(n("/Box1")->position(), Vec3(-6, -3, 0), 4);
    w.seconds(1.0f);
    carryInto("/Box2", "/Gate", 0.35f);
    // Over two seconds have passed since the first flash began. A clock near zero means that the
    // second arrival restarted it and did not just leave it running.
    EXPECT_LT(lamp->stateTime(), 0.1f) << "played again from its start";
}

TEST_F(ShopMachines, ScaleShowsAWeightFromOneToNineteenNeverZeroOrTwenty) {
    auto* display = w.node("/Canvas/Display")->getComponent<Text>();
    std::set<int> weights;
    for (int round = 0; round < 60; ++round) {
        const std::string box = round % 2 ? "/Box1" : "/Box2";
        carryInto(box, "/Scale", 0.35f);
        ASSERT_TRUE(onPoint(box, "/Scale")) << "round " << round;
        // Throws if the display holds no number, which fails the test.
        const int shown = std::stoi(display->text);
        // std::stoi stops at the first character that is not a digit, so "7 kg" would read as 7.
        // Turning the number back into text exposes such extras, and leading zeros as well.
        EXPECT_EQ(display->text, std::to_string(shown)) << "a plain decimal";
        EXPECT_GE(shown, 1);
        EXPECT_LE(shown, 19);
        weights.insert(shown);
        // Each box has its own resting place, x = -5 for Box1 and -3 for Box2, so the scale is
        // free and the next drag picks up the right one.
        w.drag(n(box)->position(), Vec3(round % 2 ? -5.0f : -3.0f, -3.0f, 0), 4);
        w.seconds(0.6f);
    }
    // Even draws would show about 18 of the 19 weights in 60 rounds, so more than 12 leaves wide
    // room for chance while still catching a scale stuck on a few values.
    EXPECT_GT(weights.size(), 12u) << "the weights spread over the range";
}

}  // namespace
}  // namespace playset::test
