// The paint machine: a pot carried in pours, a product rolls out, the lever picks which one.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/ParticleSystem.h"
#include "game/activities/Collider1.h"
#include "game/interaction/Interactable.h"
#include "game/props/Paint1.h"
#include "support/World.h"

namespace playset::test {
namespace {

// Drags a pot onto the machine, lets simulated time run and checks the pot, its stream, the sound
// and the product at chosen moments. The pot snaps to the point P0, is locked against dragging,
// tilts and pours while the product rolls out, then goes back to where it was picked up and can be
// dragged again. A table row gives the lever taps made first and the product that must follow. The
// later tests use the same helpers but switch the lever between pours, take a pot without a stream
// or shorten the template list.
struct LeverCase {
    const char* name;
    int leverTaps;        // taps on the lever before the pot goes in
    const char* product;  // what rolls out
};

// Folds an angle into -180 to 180, since Euler angles may come back as 0 to 360: 279 becomes -81
// and 359.8 becomes -0.2. Without it a tiny tilt below zero would look like a full turn.
float signedAngle(float degrees) { return std::remainder(degrees, 360.0f); }

void PrintTo(const LeverCase& c, std::ostream* os) { *os << c.name; }

class PaintMachine : public ::testing::TestWithParam<LeverCase> {
protected:
    PaintMachine() : w(fixture("shop_paint.json")) { w.frames(2); }
    // The frame between down and up lets the press be seen before it is released.
    void tap(Vec3 at) {
        w.touchDownAt(at);
        w.frames(1);
        w.touchUp();
        w.frames(40);  // the lever's turn
    }
    // The products standing loose in the scene, by their template's name.
    std::vector<Node*> products(const std::string& name) {
        std::vector<Node*> out;
        for (Node* r : w->roots())
            if (r->name.rfind(name, 0) == 0 && r->activeSelf()) out.push_back(r);
        return out;
    }
    World w;
};

TEST_P(PaintMachine, PotPoursTheLeverPicksTheProductAndThePotGoesHome) {
    const LeverCase& c = GetParam();
    Node* lever = w.node("/PaintMachine/RedBtn");
    for (int i = 0; i < c.leverTaps; ++i) tap(lever->position() + Vec3(-0.3f, 0.3f, 0));
    // Each tap flips the flag, so an odd count leaves it on: 0 and 2 taps give Plain, 1 gives
    // Painted.
    ASSERT_EQ(lever->getComponent<Collider1>()->isAllow, c.leverTaps % 2 == 1);

    Node* pot = w.node("/Pot");
    const Vec3 home = pot->position();
    w.drag(home, w.node("/PaintMachine")->position(), 6);
    // Long enough for the pot to snap to its point, and short enough to catch it there before it
    // is sent home.
    w.seconds(0.35f);
    ASSERT_EQ(pot->parent(), w.node("/PaintMachine/P0"));
    EXPECT_FALSE(pot->getComponent<Interactable>()->isAllowToDrag);

    w.seconds(1.2f);  // lifted, tilted and pouring
    EXPECT_NEAR(signedAngle(pot->eulerAngles().z), -81.0f, 0.5f);
    EXPECT_TRUE(pot->find("Stream")->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_TRUE(w.node("/PaintMachine")->getComponent<AudioSource>()->isPlaying());
    const auto rolling = products(c.product);
    ASSERT_EQ(rolling.size(), 1u) << "one " << c.product << " rolls out";
    // The std::string makes this a comparison of text. Two plain character pointers would be
    // compared by address.
    EXPECT_TRUE(products(c.product == std::string("Plain") ? "Painted" : "Plain").empty());

    // Brings the time since the drag to 4.85 s, which is why the tests below wait 5 s for a whole
    // pour.
    w.seconds(3.3f);  // the pour ends and the product has rolled
    // The same node that was seen rolling at 1.55 s, so its final place belongs to that product
    // and not to a later one.
    Node* made = rolling[0];
    const Vec3 out = w.node("/PaintMachine/Out")->position();
    // The product comes to rest eight units to the right of the outlet, at the outlet's height.
    EXPECT_NEAR(made->position().x, out.x + 8.0f, 1e-3f);
    EXPECT_NEAR(made->position().y, out.y, 1e-3f);
    EXPECT_EQ(made->parent(), nullptr);

    EXPECT_EQ(pot->parent(), nullptr) << "back with its authored parent";
    EXPECT_NEAR(pot->position().x, home.x, 1e-3f);
    EXPECT_NEAR(pot->position().y, home.y, 1e-3f);
    EXPECT_NEAR(signedAngle(pot->eulerAngles().z), 0.0f, 0.5f);
    EXPECT_TRUE(pot->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_FALSE(pot->find("Stream")->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(w.node("/PaintMachine")->getComponent<AudioSource>()->isPlaying());
}

const LeverCase kLever[] = {
    {"LeverOff", 0, "Plain"},
    {"LeverOn", 1, "Painted"},
    {"LeverOnThenOffAgain", 2, "Plain"},
};
INSTANTIATE_TEST_SUITE_P(Lever, PaintMachine, ::testing::ValuesIn(kLever),
                         [](const auto& info) { return std::string(info.param.name); });

// A separate suite, because gtest does not allow TEST_F and TEST_P to share a fixture class. These
// tests have no row, so they must not call GetParam().
class PaintMachineCases : public PaintMachine {};

TEST_F(PaintMachineCases, SwitchingTheLeverBetweenTwoPotsChangesTheSecondProduct) {
    w.drag(w.node("/Pot")->position(), w.node("/PaintMachine")->position(), 6);
    w.seconds(5.0f);
    tap(w.node("/PaintMachine/RedBtn")->position() + Vec3(-0.3f, 0.3f, 0));
    w.drag(w.node("/Pot")->position(), w.node("/PaintMachine")->position(), 6);
    w.seconds(5.0f);
    // The first product stays in the scene while the second is made, so one of each proves that
    // the lever is read anew for each pot.
    EXPECT_EQ(products("Plain").size(), 1u);
    EXPECT_EQ(products("Painted").size(), 1u);
}

TEST_F(PaintMachineCases, APotWithoutAStreamStillPoursAndGoesHome) {
    Node* pot = w.node("/Pot2");
    const Vec3 home = pot->position();
    w.drag(home, w.node("/PaintMachine")->position(), 6);
    w.seconds(5.0f);
    EXPECT_EQ(pot->parent(), nullptr);
    EXPECT_NEAR(pot->position().x, home.x, 1e-3f);
    EXPECT_TRUE(pot->getComponent<Interactable>()->isAllowToDrag);
    EXPECT_EQ(products("Plain").size(), 1u);
}

TEST_F(PaintMachineCases, OneTemplateIsAlwaysMadeAndNoneMakesNothing) {
    auto* machine = w.node("/PaintMachine")->getComponent<Paint1>();
    // Leaves entry 0 alone. With the lever on, index 1 lies past the end, and the machine must
    // still make the one product it has.
    machine->arrayOfPlantsTemplates.resize(1);
    tap(w.node("/PaintMachine/RedBtn")->position() + Vec3(-0.3f, 0.3f, 0));  // asks for entry 1
    w.drag(w.node("/Pot")->position(), w.node("/PaintMachine")->position(), 6);
    w.seconds(5.0f);
    EXPECT_EQ(products("Plain").size(), 1u);

    machine->arrayOfPlantsTemplates.clear();
    w.drag(w.node("/Pot")->position(), w.node("/PaintMachine")->position(), 6);
    w.seconds(5.0f);
    // Still the product of the first pour: an empty list adds none.
    EXPECT_EQ(products("Plain").size(), 1u);
    EXPECT_TRUE(w.node("/Pot")->getComponent<Interactable>()->isAllowToDrag) << "the pour itself still runs";
}

}  // namespace
}  // namespace playset::test
