// The factory played with a mouse alone: SDL mouse events go through SDL's own queue and the
// desktop's input translator into the engine, as they do in the window. Carries a jar and a
// cone, pans the hall to both ends and presses stations on the way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "backend/SdlInput.h"
#include "engine/physics/Colliders.h"
#include "game/activities/Collider1.h"
#include "game/input/CameraController.h"
#include "support/World.h"

namespace playset::test {
namespace {

// A mouse on a 1200 x 800 window whose points are pixels.
class Mouse {
public:
    explicit Mouse(World& w) : w_(w) { t_.setWindowSize(1200, 800, 1200, 800); }

    // One engine frame after the events queued so far have gone through SDL and the translator.
    void frame() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) t_.handle(e, w_.engine().inputDevice());
        w_.frames(1);
        t_.frameDone();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Engine pixels (origin bottom-left) to the window's points (origin top-left).
    void down(Vec2 p) { button(SDL_MOUSEBUTTONDOWN, p); }
    void up(Vec2 p) { button(SDL_MOUSEBUTTONUP, p); }
    void move(Vec2 p) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<int>(p.x);
        e.motion.y = static_cast<int>(800.0f - p.y);
        e.motion.state = SDL_BUTTON_LMASK;
        push(e);
    }
    // Press, a move every frame along the line, release.
    void drag(Vec2 from, Vec2 to, int steps = 20) {
        down(from);
        frame();
        for (int i = 1; i <= steps; ++i) {
            move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            frame();
        }
        up(to);
        frame();
    }
    void click(Vec2 p) {
        down(p);
        frame();
        up(p);
        frame();
    }
    // The screen point of a node's collider centre, or of a world point.
    Vec2 at(const std::string& path) {
        auto* c = w_.node(path)->getComponent<Collider2D>();
        EXPECT_TRUE(c) << path;
        return w_.screenOf(c ? Vec3(Vec2(c->bounds().center), 0.0f) : w_.node(path)->position());
    }
    Vec2 at(Vec3 world) { return w_.screenOf(world); }

private:
    void button(Uint32 type, Vec2 p) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<int>(p.x);
        e.button.y = static_cast<int>(800.0f - p.y);
        push(e);
    }
    static void push(SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    World& w_;
    backend::InputTranslator t_;
};

class MousePlay : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_Quit(); }
};

float cameraX(World& w) { return w.engine().mainCamera()->node()->position().x; }

// Pulls the empty ceiling sideways until the camera stops moving.
void panToEnd(World& w, Mouse& m, float pixels) {
    for (int i = 0; i < 4; ++i) {
        const float before = cameraX(w);
        m.drag({600.0f - pixels / 2.0f, 770.0f}, {600.0f + pixels / 2.0f, 770.0f});
        m.frames(4);
        if (cameraX(w) == before) break;
    }
}

TEST_F(MousePlay, TheFactoryIsPlayableWithAMouseAlone) {
    auto w = World::fromFile(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "factory.json");
    Mouse m(*w);
    m.frames(60);
    auto* pan = CameraController::instance.get();
    ASSERT_TRUE(pan);

    // A station in the middle of the hall: busy at once, its collider off.
    m.click(m.at("/JuicerBtn"));
    EXPECT_FALSE(w->node("/JuicerBtn")->getComponent<BoxCollider2D>()->enabled());
    m.frames(300);

    // Pan to the left end, turn the valve, carry the milk jar to the second tap.
    panToEnd(*w, m, 800.0f);
    EXPECT_FLOAT_EQ(cameraX(*w), pan->minimum_CameraX);
    m.click(m.at("/valve"));
    m.frames(10);
    EXPECT_TRUE(w->node("/valve")->getComponent<Collider1>()->isAllow);
    m.drag(m.at("/MilkPlace/MilkPoint/Jar1"), m.at(Vec3(-10.25f, -2.9f, 0.0f)));
    m.frames(60);
    Node* jar = w->engine().find("Jar1");
    ASSERT_TRUE(jar);
    EXPECT_EQ(jar->parent() ? jar->parent()->path() : "", "/Tap2Place/Tap2Point");

    // Pan to the right end and carry the cone from its holder to the filling place.
    panToEnd(*w, m, -800.0f);
    EXPECT_FLOAT_EQ(cameraX(*w), pan->maximum_CameraX);
    m.drag(m.at("/IceCreamMachine/ConeHolderArea/ConeHolder/Cone1"), m.at(Vec3(10.7f, -1.7f, 0.0f)));
    m.frames(60);
    Node* cone = w->engine().find("Cone1");
    ASSERT_TRUE(cone);
    EXPECT_EQ(cone->parent() ? cone->parent()->path() : "", "/FillingArea/FillingCream");
    // Nothing is left held: the next press of the background pans again.
    EXPECT_FALSE(CameraController::stop);
}

}  // namespace
}  // namespace playset::test
