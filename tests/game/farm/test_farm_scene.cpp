// The real farm, played as a child plays it: panning along, sowing every seed, carrying a
// vegetable to the cart, hatching eggs, bathing the pig, filling the pond, shearing the sheep,
// sweeping the mud and throwing the ball; then the round through the real binary by a script.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/physics/Colliders.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "engine/ui/UIElements.h"
#include "game/activities/Collider1.h"
#include "game/input/CameraController.h"
#include "game/props/FarmManager.h"
#include "FarmWorld.h"

namespace playset {
namespace {

namespace fs = std::filesystem;

// Each test loads the shipped farm scene from the content directory instead of a fixture, so edits
// to that scene can break these tests. The helpers act only through touches, and a thing must be
// on screen before it can be touched, so tests call panTo before they drag or press.
class FarmScene : public test::FarmTest {
protected:
    void SetUp() override {
        w = test::World::fromFile(fs::path(PLAYSET_CONTENT_DIR) / "scenes" / "farm.json");
        w->frames(30);
    }
    float cameraX() { return w->node("/Main Camera")->position().x; }
    // Swipes the sky until the camera shows world x (as near as the pan limits allow).
    void panTo(float x) {
        // Stops within half a unit of x or after twelve swipes, so a target beyond the pan limits
        // cannot loop for ever.
        for (int i = 0; i < 12 && std::abs(cameraX() - x) > 0.5f; ++i) {
            const float before = cameraX();
            // The camera moves against the finger at 80 pixels per world unit. From 0 to -13 asks
            // for 1040 pixels, cut to 900, which moves it 11.25 units; the next swipe covers the
            // remaining 1.75 with 140 pixels.
            const float dx = std::clamp((cameraX() - x) * 80.0f, -900.0f, 900.0f);
            // Each swipe is centred on x 600, so the longest one runs from 150 to 1050.
            w->touchDown(Vec2(600.0f - dx / 2, 620.0f));
            w->frames(1);
            for (int k = 1; k <= 10; ++k) {
                w->touchMove(Vec2(600.0f - dx / 2 + dx * static_cast<float>(k) / 10.0f, 620.0f));
                w->frames(1);
            }
            w->touchUp();
            w->frames(3);
            // A swipe that moved nothing means the camera is held at its limit, and more swipes
            // would change nothing.
            if (std::abs(cameraX() - before) < 0.01f) break;  // at a pan limit
        }
        w->seconds(0.2f);  // the last swipe's release has settled
    }
    void drag(const std::string& path, Vec3 to) {
        w->drag(w->node(path)->position(), to, 12);
        w->seconds(0.2f);
    }
    void press(const std::string& button) {
        // The rectangle is x, y, width, height, so the touch lands on the button's centre.
        const Vec4 r = w->node(button)->getComponent<Button>()->screenRect();
        w->touchDown(Vec2(r.x + r.z / 2, r.y + r.w / 2));
        // A frame between down and up lets the engine see the press before the release.
        w->frames(1);
        w->touchUp();
        w->frames(1);
    }
    // Counts the children that hold something, not the things themselves: two plants on one point
    // count once.
    int children(const std::string& path) {
        int n = 0;
        for (Node* c : w->node(path)->children()) n += static_cast<int>(c->childCount() > 0);
        return n;
    }
};

TEST_F(FarmScene, OpensWithTheCabinetShutAndPansToBothEnds) {
    EXPECT_TRUE(w->node("/Canvas/OpenBtn")->activeSelf());
    EXPECT_FALSE(w->node("/Canvas/CloseBtn")->activeSelf());
    EXPECT_TRUE(w->node("/Hatchery/Door0/Closed")->activeSelf());
    panTo(-30.0f);
    const float left = cameraX();
    EXPECT_LT(left, -17.0f);
    panTo(30.0f);
    const float right = cameraX();
    EXPECT_GT(right, 17.0f);
    // Nothing at either end is beyond what the camera can show.
    for (const char* p : {"/WaterLayer", "/WaterSupply", "/Rambhi", "/Mud", "/AppleSeed", "/Trimmer"}) {
        // The view reaches 7.5 units to each side of the camera, and half a unit is kept as
        // margin. With the camera at -17 the view ends at -24.5, so an item must lie right of -24.
        EXPECT_GT(w->node(p)->position().x, left - 7.5f + 0.5f) << p;
        EXPECT_LT(w->node(p)->position().x, right + 7.5f - 0.5f) << p;
    }
}

TEST_F(FarmScene, EverySeedGrowsOnItsPlotAndAPulledVegetableGoesIntoTheCart) {
    panTo(-13.0f);
    for (const char* seed : {"/AppleSeed", "/CherrySeed", "/CornSeed", "/WheatSeed"}) {
        drag(seed, w->node("/FruitPlot")->position() + Vec3(0, 0.5f, 0));
        w->seconds(0.5f);
    }
    // Four occupied points for four seeds, so no plant shares a point with another or replaces
    // one.
    EXPECT_EQ(children("/FruitPlot"), 4);
    panTo(-10.0f);
    for (const char* seed : {"/CabbageSeed", "/CarrotSeed", "/MoliSeed", "/PumpkinSeed", "/LetuceSeed", "/TurnupSeed"}) {
        drag(seed, w->node("/VegPlot")->position() + Vec3(0, 0.5f, 0));
        w->seconds(0.5f);
    }
    EXPECT_EQ(children("/VegPlot"), 6);
    // A plant needs 3 s and its first fruit is ripe at 4.5 s, so five seconds are enough even for
    // the seed sown last.
    w->seconds(5.0f);
    // Every fruit plant is grown, its first fruits ripe; every vegetable is out of the dirt.
    for (Node* point : w->node("/FruitPlot")->children()) {
        ASSERT_EQ(point->childCount(), 1u) << point->path();
        EXPECT_FLOAT_EQ(point->child(0)->localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(point->child(0)->getComponent<colorBlinks>()->fruits[0]->localScale().x, 1.0f);
    }
    const char* names[] = {"Cabbage", "Carrot", "Moli", "Pumpkin", "Letuce", "Turnup"};
    for (int i = 0; i < 6; ++i) {
        Node* veg = w->engine().find(names[i]);
        ASSERT_NE(veg, nullptr) << names[i];
        EXPECT_TRUE(veg->getComponent<Interactable>()->isAllowToDrag) << names[i];
        // The vegetable must hang directly on one of the plot's points; one still inside its patch
        // would be a level deeper.
        EXPECT_EQ(veg->parent()->parent(), w->node("/VegPlot")) << names[i];
    }
    panTo(-1.5f);
    // The node is held by pointer because its path changes when the cart takes it.
    Node* carrot = w->engine().find("Carrot");
    drag(carrot->path(), w->node("/Cart")->position() + Vec3(0, 1.2f, 0));
    w->seconds(0.5f);
    ASSERT_NE(carrot->parent(), nullptr);
    EXPECT_EQ(carrot->parent()->parent(), w->node("/Cart"));
}

TEST_F(FarmScene, EggsFromTheBasketHatchIntoChicksThatStayAndCanBeCarriedToTheHayBale) {
    panTo(5.0f);
    press("/Canvas/OpenBtn");
    w->seconds(0.3f);
    // Only nests 0 and 2 get an egg; nest 1 stays empty, which is why two chicks are expected from
    // three nests.
    for (int nest = 0; nest < 3; nest += 2) {
        // A tap on the basket puts an egg into the finger; the finger carries it to a nest.
        const Vec3 basket = w->node("/EggBasket")->position();
        const Vec3 to = w->node("/Hatchery/Nest" + std::to_string(nest))->position() + Vec3(0, 0.3f, 0);
        w->touchDownAt(basket);
        w->frames(1);
        for (int k = 1; k <= 12; ++k) {
            w->touchMoveTo(basket + (to - basket) * (static_cast<float>(k) / 12.0f));
            w->frames(1);
        }
        w->touchUp();
        w->seconds(0.6f);
        EXPECT_EQ(w->node("/Hatchery/Nest" + std::to_string(nest) + "/EggPlace")->childCount(), 1u) << nest;
    }
    // Shutting the cabinet starts the hatching; within the seven seconds it opens again without a
    // touch.
    press("/Canvas/CloseBtn");
    w->seconds(7.0f);
    // The scene begins shut with this button hidden, so the button showing means the cabinet is
    // open.
    EXPECT_TRUE(w->node("/Canvas/CloseBtn")->activeSelf());  // open again
    int chicks = 0;
    for (int nest = 0; nest < 3; ++nest)
        if (Node* chick = w->node("/Hatchery/Nest" + std::to_string(nest) + "/EggPlace")->find("Chick")) {
            ++chicks;
            EXPECT_TRUE(chick->getComponent<Interactable>()->isAllowToDrag);
        }
    EXPECT_EQ(chicks, 2);
    Node* chick = w->node("/Hatchery/Nest0/EggPlace/Chick");
    // Collider size times world scale gives world units, and 80 pixels per unit turns that into
    // screen size. The 60 pixel minimum is 0.75 units on the shorter side.
    const Vec2 reach = chick->getComponent<BoxCollider2D>()->size * Vec2(chick->lossyScale()) * 80.0f;
    EXPECT_GE(std::min(reach.x, reach.y), 60.0f) << "a hatched chick is big enough for a finger";
    panTo(8.0f);
    drag(chick->path(), w->node("/HayBale")->position() + Vec3(0, 1.0f, 0));
    EXPECT_EQ(chick->parent(), w->node("/HayBale/Spot"));
    w->seconds(2.0f);
    EXPECT_TRUE(w->node("/HayBale")->getComponent<Animator>()->enabled());
}

TEST_F(FarmScene, PigBathesInTheMudThenTheBroomSweepsTheMudAway) {
    panTo(21.0f);
    // The broom cannot be picked up until the bath is over, so the order of bath and sweeping is
    // fixed by this collider.
    EXPECT_FALSE(w->node("/Broom")->getComponent<BoxCollider2D>()->enabled());
    drag("/Rambhi", w->node("/Mud")->position() + Vec3(0, 0.5f, 0));
    // The bath takes about 8.9 s in the station tests, 0.5 s of pull and 8.4 s of fade; the wait
    // leaves some room above that.
    w->seconds(10.0f);
    EXPECT_TRUE(w->node("/Mud")->getComponent<Collider1>()->isAllow);
    EXPECT_NEAR(w->node("/Mud")->getComponent<SpriteRenderer>()->color.a, 1.0f, 1e-3f);
    EXPECT_NEAR(w->node("/Rambhi")->position().x, w->node("/Mud")->position().x, 1e-3f);
    ASSERT_TRUE(w->node("/Broom")->getComponent<BoxCollider2D>()->enabled());
    // Standing where the farm has it, the broom touches no mud: it sweeps nothing by itself.
    auto* splat = w->node("/MudSplat0")->getComponent<SpriteRenderer>();
    // Checked before the broom is touched, so that the wipe below can only come from rubbing and
    // not from a broom that already overlaps the mud.
    w->seconds(2.0f);
    EXPECT_FALSE(w->node("/Broom/Dust")->getComponent<ParticleSystem>()->isPlaying());
    EXPECT_FLOAT_EQ(splat->color.a, 1.0f);
    // The broom rubbed over a splat wipes it away.
    const Vec3 from = w->node("/Broom")->position();
    const Vec3 to = w->node("/MudSplat0")->position();
    w->touchDownAt(from);
    w->frames(1);
    for (int k = 1; k <= 10; ++k) {
        w->touchMoveTo(from + (to - from) * (static_cast<float>(k) / 10.0f));
        w->frames(1);
    }
    // The finger stays down on the splat, since the wiping needs time in contact; lifting it at
    // once would end the rub.
    w->seconds(1.0f);
    w->touchUp();
    w->seconds(0.3f);
    EXPECT_LT(splat->color.a, 0.1f);
}

TEST_F(FarmScene, WateringCanFillsThePondAndWakesTheDuckling) {
    panTo(-30.0f);
    drag("/WaterSupply", w->node("/Pond")->position() + Vec3(0, 0.4f, 0));
    w->seconds(1.5f);
    // It pours into the pond, not onto the grass beside it.
    Node* stream = w->node("/WaterSupply")->child(0)->child(0);
    ASSERT_TRUE(stream->getComponent<ParticleSystem>()->isPlaying());
    // The stream has to fall at least 0.4 units inside the edges of both pictures, as the pond and
    // the water in it are separate sprites.
    for (const char* water : {"/Pond", "/WaterLayer"}) {
        const Bounds pond = w->node(water)->getComponent<SpriteRenderer>()->bounds();
        EXPECT_GT(stream->position().x, pond.min().x + 0.4f) << water;
        EXPECT_LT(stream->position().x, pond.max().x - 0.4f) << water;
    }
    // Five seconds in all since the pour was awaited. The station tests measure about 4.1 s for
    // the pull and the fade together.
    w->seconds(3.5f);
    EXPECT_TRUE(w->node("/WaterLayer")->getComponent<Collider1>()->isAllow);
    EXPECT_TRUE(w->node("/Duckling")->getComponent<BoxCollider2D>()->enabled());
    // The tap reaches the duckling only because the finished pond has switched its collider on.
    tapAt(w->node("/Duckling")->position());
    EXPECT_EQ(w->node("/Duckling")->getComponent<Animator>()->currentState(), "Working");
}

TEST_F(FarmScene, ShearsHeldOverTheSheepTakeItsWool) {
    panTo(16.0f);
    const Vec3 from = w->node("/Trimmer")->position();
    w->touchDownAt(from);
    w->frames(1);
    for (int part = 0; part < 5; ++part) {
        const Vec3 to = w->node("/Sheep/Wool" + std::to_string(part))->position();
        for (int k = 1; k <= 6; ++k) {
            // The offset switches between 0.05 and 0, so the shears keep moving a little over the
            // part instead of stopping dead on it.
            w->touchMoveTo(to + Vec3(0.05f * static_cast<float>(k % 2), 0, 0));
            w->frames(1);
        }
        // One second over each part before moving on; the finger is lifted only after all five, so
        // it is a single carry.
        w->seconds(1.0f);
    }
    w->touchUp();
    w->seconds(0.5f);
    // Checked after the release, so wool that came back once the shears left would be caught too.
    for (int part = 0; part < 5; ++part)
        EXPECT_LE(w->node("/Sheep/Wool" + std::to_string(part))->getComponent<SkinnedSpriteMesh>()->color.a, 0.0f) << part;
}

TEST_F(FarmScene, TheSprayBottleHissesOnlyWhileItSprays) {
    panTo(-16.0f);
    auto* hiss = w->node("/SprayBottle")->getComponent<AudioSource>();
    auto* mist = w->node("/SprayBottle/Mist")->getComponent<ParticleSystem>();
    EXPECT_FALSE(hiss->isPlaying());
    w->touchDownAt(w->node("/SprayBottle")->position());
    w->seconds(1.5f);  // longer than the clip: it loops on while the finger stays
    EXPECT_TRUE(mist->isPlaying());
    EXPECT_TRUE(hiss->isPlaying());
    w->touchUp();
    // One frame is all the bottle gets: sound and mist must stop with the finger, not when the
    // clip or the last particles run out.
    w->frames(1);
    EXPECT_FALSE(mist->isPlaying());
    EXPECT_FALSE(hiss->isPlaying());
}

TEST_F(FarmScene, TheBallFliesWhenFlickedAndStaysOnTheFarm) {
    panTo(12.0f);
    Node* ball = w->node("/Ball");
    const Vec3 from = ball->position();
    w->touchDownAt(from);
    w->frames(1);
    for (int k = 1; k <= 5; ++k) {
        // Five equal steps of one frame each, 2 units right and 1.5 up in total, so the ball still
        // has speed when it is let go.
        w->touchMoveTo(from + Vec3(0.4f, 0.3f, 0) * static_cast<float>(k));
        w->frames(1);
    }
    w->touchUp();
    w->seconds(0.5f);
    EXPECT_GT(ball->position().x, from.x + 0.5f);
    // Time for the ball to come down, so the bounds below test where it ends up: above the ground
    // and between the two ends of the farm.
    w->seconds(8.0f);
    EXPECT_GT(ball->position().y, -3.6f);
    EXPECT_GT(ball->position().x, -26.0f);
    EXPECT_LT(ball->position().x, 26.0f);
    // This flag is static and locks panning for the whole scene, so a ball that left it set would
    // freeze the camera.
    EXPECT_FALSE(CameraController::stop);
}

}  // namespace
}  // namespace playset

namespace playset {
namespace {

// The whole round through the real binary, as the automation runs it: every seed, the hatchery,
// the shears, the pig's bath, the broom and the pond.
TEST(FarmRound, TheRealBinaryPlaysTheWholeFarmByScript) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("farm_round_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The command changes into that directory first, because the data, the settings and the
    // pictures are given by relative paths. Stderr is merged into stdout since the pipe carries
    // stdout alone, and the quotes keep paths with spaces whole.
    const std::string cmd = std::string("cd '") + dir.string() + "' && '" + PLAYSET_BINARY +
                            "' --headless --script '" + PLAYSET_TEST_DIR +
                            "/fixtures/scripts/farm_round.txt' --data-dir data --settings data/settings.json 2>&1";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    // Called after the output has been read to its end; closing earlier could cut the program off
    // while it is still writing.
    const int status = ::pclose(p);
    // Looked up before the directory is removed, and kept in a flag so the cleanup runs even when
    // a later check fails.
    const bool shots = fs::exists(dir / "farm_chicks.png") && fs::exists(dir / "farm_pond.png");
    fs::remove_all(dir);
    // The exit code means something only if the process ended by itself and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_TRUE(shots);
    // A clean exit code is not enough: one lower-case "warning" or "error" anywhere in the output
    // fails the round.
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

}  // namespace
}  // namespace playset
