// Held-object reactions: the tilt, the particles and the loop sound while the child holds it.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/InteractableEventHandler.h"
#include "game/shell/SoundManager.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

class HeldReaction : public ::testing::Test {
protected:
    static float angle(Node* n) { return n->eulerAngles().z; }
    // Picks at the node and carries it onto the ground strip, where it stays as it is.
    static void pickAndCarryToGround(World& w, Node* n, float x) {
        w.touchDownAt(n->position());
        w.frames(1);
        w.touchMoveTo({x, -4.005f, 0});
        w.frames(1);
    }
};

TEST_F(HeldReaction, HeldObjectTurnsUprightPoursAndLoopsThenTurnsBackWhenLetGo) {
    World w(test::fixture("drag_react.json"));
    Node* can = w.node("/Can");
    auto* grains = w.node("/Can/Grains")->getComponent<ParticleSystem>();
    auto* loop = SoundManager::instance->loopSource.get();
    w.frames(1);
    EXPECT_NEAR(can->getComponent<InteractableEventHandler>()->initialAngle, 30.0f, 1e-3f);
    EXPECT_FALSE(grains->isPlaying());

    pickAndCarryToGround(w, can, 1.0f);
    EXPECT_TRUE(grains->isPlaying());
    ASSERT_TRUE(loop->clip);
    EXPECT_EQ(loop->clip->path, "pour.ogg");
    EXPECT_TRUE(loop->isPlaying());
    w.seconds(0.25f);
    EXPECT_GT(angle(can), 1.0f);  // still turning
    w.seconds(0.3f);
    EXPECT_NEAR(deltaAngle(angle(can), 0.0f), 0.0f, 1e-3f);

    w.touchUp();
    w.frames(1);
    w.frames(4);  // the release wait; the turn back starts with it
    EXPECT_FALSE(grains->isEmitting());
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_FALSE(loop->clip);
    EXPECT_LT(angle(can), 29.0f);
    w.seconds(0.25f);
    EXPECT_NEAR(angle(can), 30.0f, 1e-3f);
    EXPECT_NEAR(can->position().y, -4.005f, 1e-4f);  // it settled on the ground, not back home
}

TEST_F(HeldReaction, ObjectWithoutEmitterOrSoundOnlyTurns) {
    World w(test::fixture("drag_react.json"));
    Node* plain = w.node("/Plain");
    w.frames(1);
    pickAndCarryToGround(w, plain, 3.0f);
    w.seconds(0.6f);
    EXPECT_NEAR(angle(plain), 90.0f, 1e-3f);
    EXPECT_FALSE(SoundManager::instance->loopSource->isPlaying());
    w.touchUp();
    w.seconds(0.5f);
    EXPECT_NEAR(angle(plain), 30.0f, 1e-3f);
}

TEST_F(HeldReaction, HandlerDisabledWhileHeldDoesNotReactToTheRelease) {
    World w(test::fixture("drag_react.json"));
    Node* plain = w.node("/Plain");
    w.frames(1);
    pickAndCarryToGround(w, plain, 3.0f);
    w.seconds(0.6f);
    plain->getComponent<InteractableEventHandler>()->setEnabled(false);
    w.touchUp();
    w.seconds(0.5f);
    EXPECT_NEAR(angle(plain), 90.0f, 1e-3f);
}

TEST_F(HeldReaction, SoundServiceDropsAnEffectWhileOneIsSoundingAndKeepsOneLoop) {
    World w(test::fixture("drag_react.json"));
    auto* sounds = SoundManager::instance.get();
    auto pop = w->assets().audioClip("pop.ogg");
    auto drop = w->assets().audioClip("drop.ogg");
    sounds->PlayEffect(pop);
    sounds->PlayEffect(drop);  // pop (0.1 s) is still sounding
    ASSERT_EQ(w.audio().played.size(), 1u);
    EXPECT_EQ(w.audio().played[0].clip, "pop.ogg");
    w.seconds(0.2f);
    sounds->PlayEffect(drop);
    EXPECT_EQ(w.audio().played.back().clip, "drop.ogg");

    sounds->PlayLoop(w->assets().audioClip("bee.ogg"));
    sounds->PlayLoop(w->assets().audioClip("machine.ogg"));
    EXPECT_EQ(sounds->loopSource->clip->path, "machine.ogg");
    EXPECT_TRUE(sounds->loopSource->isPlaying());
    sounds->StopLoop();
    EXPECT_FALSE(sounds->loopSource->isPlaying());
    EXPECT_FALSE(sounds->loopSource->clip);
}

// A child's quick tap: the turn back must win over the longer turn of the pick that is still
// running, or the toy is left lying at its held angle.
TEST_F(HeldReaction, QuickTapEndsAtTheStartingAngle) {
    World w(test::fixture("drag_react.json"));
    Node* plain = w.node("/Plain");  // authored at 30 degrees, held at 90
    w.frames(1);
    w.touchDownAt(plain->position());
    w.frames(2);
    w.touchUp();
    w.seconds(1.0f);
    EXPECT_NEAR(deltaAngle(angle(plain), 30.0f), 0.0f, 1e-3f);

    // Held long enough to reach its angle, it still comes back.
    w.touchDownAt(plain->position());
    w.seconds(0.6f);
    EXPECT_NEAR(deltaAngle(angle(plain), 90.0f), 0.0f, 1e-3f);
    w.touchUp();
    w.seconds(0.5f);
    EXPECT_NEAR(deltaAngle(angle(plain), 30.0f), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace playset
