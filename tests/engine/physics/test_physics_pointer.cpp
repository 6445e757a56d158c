// Presses on colliders: the front-most one under the finger, drags while held, release to it.
#include <gtest/gtest.h>

#include "support/World.h"

namespace playset {

class PointerProbe : public Behaviour {
public:
    int downs = 0, drags = 0, ups = 0;
    bool disableColliderOnDown = false;
    void onPointerDown() override {
        ++downs;
        if (disableColliderOnDown) getComponent<Collider2D>()->setEnabled(false);
    }
    void onPointerDrag() override { ++drags; }
    void onPointerUp() override { ++ups; }
    static void describe(Fields<PointerProbe>&) {}
};
PLAYSET_COMPONENT(PointerProbe)

namespace {

using test::World;

class PhysicsPointer : public ::testing::Test {
protected:
    World w{test::fixture("physics_pointer.json")};
    PointerProbe& probe(const std::string& path) { return *w.node(path)->getComponent<PointerProbe>(); }
    int totalDowns() {
        int n = 0;
        for (const char* p : {"/Back", "/Front", "/Bare", "/OnDragLayer", "/HighOrder"}) n += probe(p).downs;
        return n;
    }
    // One tap at a world point; returns the node that got the press, or "".
    std::string tap(Vec2 at) {
        const int before = totalDowns();
        w.touchDownAt(Vec3(at, 0));
        w.frames(1);
        std::string who = w->physics().pressed() ? w->physics().pressed()->node()->name : "";
        w.touchUp();
        w.frames(1);
        EXPECT_EQ(totalDowns() - before, who.empty() ? 0 : 1);
        return who;
    }
};

TEST_F(PhysicsPointer, PressGoesToTheFrontMostCollider) {
    struct Case {
        Vec2 at;
        const char* pressed;
    } cases[] = {
        {{0, 0}, "Front"},          // order 5 over order 0 over no renderer
        {{1.2f, 0}, "Back"},        // outside Front; a drawn collider beats a bare one
        {{1.8f, 1.8f}, "Back"},
        {{5, 0}, "OnDragLayer"},    // a later sorting layer beats any order
        {{8, 0}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tap(c.at), c.pressed) << c.at.x << ", " << c.at.y;

    // Without a drawn renderer the later-made bare collider wins.
    w.node("/Back")->getComponent<SpriteRenderer>()->setEnabled(false);
    EXPECT_EQ(tap({1.2f, 0}), "Bare");
    // Disabled colliders and inactive nodes are not pressed.
    w.node("/Front")->getComponent<Collider2D>()->setEnabled(false);
    EXPECT_EQ(tap({0, 0}), "Bare");
    w.node("/Bare")->setActive(false);
    EXPECT_EQ(tap({0, 0}), "Back");
}

TEST_F(PhysicsPointer, DragEveryHeldFrameAndReleaseToThePressedCollider) {
    w.touchDownAt({0, 0, 0});
    w.frames(1);
    EXPECT_EQ(probe("/Front").downs, 1);
    EXPECT_EQ(probe("/Front").drags, 0);
    w.frames(3);  // held still
    EXPECT_EQ(probe("/Front").drags, 3);
    w.touchMoveTo({5, 0, 0});  // over another collider now
    w.frames(1);
    EXPECT_EQ(probe("/Front").drags, 4);
    w.touchUp();
    w.frames(1);
    EXPECT_EQ(probe("/Front").ups, 1);
    EXPECT_EQ(probe("/OnDragLayer").ups + probe("/OnDragLayer").downs + probe("/OnDragLayer").drags, 0);
    EXPECT_EQ(probe("/Back").downs + probe("/Back").ups, 0);
    w.frames(2);
    EXPECT_EQ(probe("/Front").drags, 4);
    EXPECT_EQ(w->physics().pressed(), nullptr);
}

TEST_F(PhysicsPointer, AColliderSwitchedOffByItsPressStillGetsItsRelease) {
    probe("/Front").disableColliderOnDown = true;
    w.touchDownAt({0, 0, 0});
    w.frames(2);
    w.touchUp();
    w.frames(1);
    EXPECT_EQ(probe("/Front").downs, 1);
    EXPECT_EQ(probe("/Front").drags, 1);
    EXPECT_EQ(probe("/Front").ups, 1);
    // A destroyed one gets nothing more.
    w.touchDownAt({1.8f, 1.8f, 0});
    w.frames(1);
    w->destroy(w.node("/Back"));
    w.frames(1);
    w.touchUp();
    w.frames(1);
    EXPECT_EQ(w->physics().pressed(), nullptr);
}

TEST(PhysicsBoxSize, BoxAddedAtRunTimeTakesTheSpriteSize) {
    World w(test::fixture("physics_pointer.json"));
    auto sprite = std::make_shared<Sprite>();
    sprite->width = 300;
    sprite->height = 100;
    sprite->pixelsPerUnit = 100.0f;
    sprite->pivot = Vec2(0.5f, 0.0f);  // bottom centre: the picture's centre is 0.5 up
    Node* n = w->createNode("Picture");
    n->setPosition(Vec3(20, 0, 0));
    n->addComponent<SpriteRenderer>()->sprite = sprite;
    auto* box = n->addComponent<BoxCollider2D>();
    EXPECT_EQ(box->size, Vec2(3, 1));
    EXPECT_EQ(box->offset, Vec2(0, 0.5f));
    EXPECT_EQ(w->physics().overlapPoint({21.4f, 0.9f}), box);
    EXPECT_EQ(w->physics().overlapPoint({20, -0.1f}), nullptr);

    // Replacing the picture and the box: the new box takes the new size.
    auto tall = std::make_shared<Sprite>(*sprite);
    tall->width = 100;
    tall->height = 400;
    n->getComponent<SpriteRenderer>()->sprite = tall;
    w->destroy(box);
    auto* again = n->addComponent<BoxCollider2D>();
    EXPECT_EQ(again->size, Vec2(1, 4));

    // A copy keeps the size it was given, whatever its picture is now.
    n->getComponent<SpriteRenderer>()->sprite = sprite;
    Node* copy = w->instantiate(n);
    EXPECT_EQ(copy->getComponent<BoxCollider2D>()->size, Vec2(1, 4));
    // On a node that wakes later, a size set by code before then stays.
    Node* asleep = w->createNode("Asleep");
    asleep->setActive(false);
    asleep->addComponent<SpriteRenderer>()->sprite = sprite;
    auto* set = asleep->addComponent<BoxCollider2D>();
    set->size = Vec2(0.25f, 0.5f);
    asleep->setActive(true);
    EXPECT_EQ(set->size, Vec2(0.25f, 0.5f));
    EXPECT_EQ(set->offset, Vec2(0.0f));
    // Without a sprite the default unit box stays.
    EXPECT_EQ(w->createNode("Plain")->addComponent<BoxCollider2D>()->size, Vec2(1, 1));
}

TEST(PhysicsBoxSize, SceneBoxKeepsAGivenSizeAndTakesTheSpriteOtherwise) {
    World w(R"({"name": "S", "nodes": [
        {"name": "Given", "components": [{"type": "SpriteRenderer", "sprite": "common/droplet.svg"},
                                         {"type": "BoxCollider2D", "size": [0.5, 0.25]}]},
        {"name": "Taken", "components": [{"type": "SpriteRenderer", "sprite": "common/droplet.svg"},
                                         {"type": "BoxCollider2D", "offset": [0, 1]}]}]})");
    EXPECT_EQ(w.node("/Given")->getComponent<BoxCollider2D>()->size, Vec2(0.5f, 0.25f));
    const Vec4 r = w.node("/Taken")->getComponent<SpriteRenderer>()->localRect();
    auto* taken = w.node("/Taken")->getComponent<BoxCollider2D>();
    EXPECT_EQ(taken->size, Vec2(r.z - r.x, r.w - r.y));
    EXPECT_EQ(taken->offset, Vec2(0, 1));  // the scene's offset stays
}

}  // namespace
}  // namespace playset
