// Held sprays and the hinged arm, used as a child uses them.
#include <cmath>

#include "engine/anim/CCDSolver2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/props/HingeMachinesObjects.h"
#include "game/shell/SoundManager.h"
#include "HouseWorld.h"

namespace playset {
namespace {

// Plays the tools scene with scripted touches: sprays held under a finger, an arm pulled by its
// handle, clothes carried to a rail. SetUp opens the scene for each test, so none sees what
// another has moved. A test takes hold of something, runs the world on, then reads the nodes, the
// audio sources and the list of played clips. The sprays are checked both while held and after the
// release.
class Tools : public test::HouseProps {
protected:
    void SetUp() override { open("house_tools.json"); }
    // Clips are matched by the end of their path, so the folder does not matter. The length test
    // must come first: sizes are unsigned, so with a 5-letter path and an 8-letter ending 5 - 8
    // would wrap to a huge position and compare would throw.
    int voicesOf(const std::string& clipEnd) {
        int n = 0;
        for (auto& p : w->audio().played)
            if (p.clip.size() >= clipEnd.size() && p.clip.compare(p.clip.size() - clipEnd.size(), clipEnd.size(), clipEnd) == 0) ++n;
        return n;
    }
};

TEST_F(Tools, ShowerHeadSpraysOnlyWhileHeld) {
    Node* head = w->node("/ShowerHead");
    Node* spray = w->node("/ShowerHead/Spray");
    auto* sound = w->node("/Shower")->getComponent<AudioSource>();
    EXPECT_FALSE(spray->activeSelf());
    w->touchDownAt(head->position());
    w->frames(1);
    EXPECT_TRUE(spray->activeSelf());
    EXPECT_TRUE(spray->getComponent<ParticleSystem>()->isEmitting());
    EXPECT_TRUE(sound->isPlaying());
    for (int i = 1; i <= 6; ++i) {
        // The goal is worked out from the head's present position on each pass, so a head that
        // follows the finger is led on step by step.
        w->touchMoveTo(head->position() + Vec3(0.3f, 0.2f, 0));
        w->frames(1);
        EXPECT_TRUE(spray->activeSelf()) << "still held";
    }
    w->touchUp();
    w->seconds(0.5f);
    EXPECT_FALSE(spray->activeSelf());
    EXPECT_FALSE(sound->isPlaying());
    // One touch: the sound started once and stopped once.
    EXPECT_EQ(voicesOf("pour.ogg"), 1);
}

TEST_F(Tools, ExtinguisherSpraysWithTheSharedLoopWhileHeld) {
    Node* tool = w->node("/Extinguisher");
    auto* loop = SoundManager::instance->loopSource.get();
    w->touchDownAt(tool->position());
    w->frames(1);
    EXPECT_TRUE(w->node("/Extinguisher/Foam")->activeSelf());
    // Stops the test here if no clip was set, because the next line reads through the pointer.
    ASSERT_NE(loop->clip, nullptr);
    EXPECT_NE(loop->clip->path.find("valve.ogg"), std::string::npos);
    EXPECT_TRUE(loop->isPlaying());
    w->touchUp();
    w->seconds(0.5f);
    EXPECT_FALSE(w->node("/Extinguisher/Foam")->activeSelf());
    EXPECT_FALSE(loop->isPlaying());
    // The loop source is shared, so the clip must be taken off it as well as stopped.
    EXPECT_EQ(loop->clip, nullptr);
}

TEST_F(Tools, DraggingTheHandleMovesTheArmTargetAndTheArmBendsAfterIt) {
    Node* handle = w->node("/Arm/Upper/Lower/Tip/Handle");
    Node* target = w->node("/ArmTarget");
    const Vec3 handleStart = handle->position();
    // Measured before the drag, since the handle rides on the arm and moves with it. The target
    // should keep this distance: with the handle 0.4 to its right, it ends 0.4 left of the finger.
    const Vec3 offset = handleStart - target->position();
    const Vec3 to = handleStart + Vec3(-1.5f, 1.5f, 0);
    w->drag(handleStart, to, 12);
    w->frames(2);
    EXPECT_NEAR(target->position().x, to.x - offset.x, 0.02f);
    EXPECT_NEAR(target->position().y, to.y - offset.y, 0.02f);
    // The solver bent the arm: its tip (and the handle on it) reached the new target.
    EXPECT_NEAR(w->node("/Arm/Upper/Lower/Tip")->position().x, target->position().x, 0.05f);
    EXPECT_NEAR(w->node("/Arm/Upper/Lower/Tip")->position().y, target->position().y, 0.05f);
    EXPECT_FALSE(CameraController::stop) << "the release frees the pan";
    EXPECT_EQ(voicesOf("desklamp.ogg"), 1) << "the arm creaks once as it is taken";
}

TEST_F(Tools, ADragThatMissesTheHandleLeavesTheTargetAlone) {
    Node* target = w->node("/ArmTarget");
    const Vec3 before = target->position();
    w->drag({0.0f, 3.0f, 0}, {1.0f, 1.0f, 0}, 10);
    w->frames(2);
    EXPECT_EQ(target->position(), before);
}

TEST_F(Tools, WithAFocusPointTheHandleTurnsToFaceIt) {
    auto* hinge = w->node("/Arm/Upper/Lower/Tip/Handle")->getComponent<HingeMachinesObjects>();
    hinge->focusPoint = w->node("/Clock");  // up and to the left of the arm
    Node* handle = hinge->node();
    w->drag(handle->position(), handle->position() + Vec3(-0.5f, 0.5f, 0), 30);
    const Vec3 d = w->node("/Clock")->position() - handle->position();
    const float want = std::atan2(d.y, d.x) * 57.29578f;
    float got = handle->eulerAngles().z;
    // Wraps the difference into -180 to 180, so that equal directions written differently agree:
    // got 350 and want -10 give 900, which leaves 180 after fmod, and so 0. The extra full turn in
    // 540 keeps the sum positive, as fmod keeps the sign of its input.
    float diff = std::fmod(got - want + 540.0f, 360.0f) - 180.0f;
    EXPECT_LT(std::abs(diff), 10.0f);
}

}  // namespace
}  // namespace playset

namespace playset {
namespace {

TEST_F(Tools, SomethingThatIsNoClothingLiesOnTheUnfoldersRailAsItIs) {
    Node* towel = w->node("/Towel");
    w->drag(towel->position(), w->node("/Rail/Hook")->position(), 8);
    w->seconds(1.0f);
    EXPECT_EQ(towel->parent(), w->node("/Rail/Hook"));
    for (const auto& line : w->engine().log().lines()) EXPECT_EQ(line.find("Unfolded"), std::string::npos) << line;
}

}  // namespace
}  // namespace playset

namespace playset {
namespace {

TEST_F(Tools, ADressHungOnTheRailIsUnfoldedAndFitsItsNewBox) {
    Node* dress = w->node("/Dress");
    const Vec2 folded = Vec2(dress->getComponent<BoxCollider2D>()->bounds().size);
    w->drag(dress->position(), w->node("/Rail/Hook")->position(), 8);
    w->seconds(1.0f);
    // The picture and box checks below mean something only once the dress hangs on the hook, so a
    // missed drop ends the test here.
    ASSERT_EQ(dress->parent(), w->node("/Rail/Hook"));
    EXPECT_EQ(dress->getComponent<SpriteRenderer>()->sprite->path, "dressup/dress_2.svg");
    const Vec2 unfolded = Vec2(dress->getComponent<BoxCollider2D>()->bounds().size);
    EXPECT_NE(unfolded, folded) << "the box was refitted to the unfolded picture";
}

}  // namespace
}  // namespace playset
