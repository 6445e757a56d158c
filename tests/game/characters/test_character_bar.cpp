// The character bar: it closes as the scene starts, opens and closes with its button while the
// camera sinks and rises by its height, scrolls under a finger within its limits, makes room for
// a character carried along it, takes characters dropped on it and takes back the lost ones.
#include "CharacterWorld.h"

#include "game/characters/AttacherObjects.h"
#include "game/input/MainScript.h"

namespace playset::test {
namespace {


Node* bar(World& w) { return w.node("/Main Camera/Bar"); }
CharacterBarController& barOf(World& w) { return *bar(w)->getComponent<CharacterBarController>(); }
Node* camera(World& w) { return w.node("/Main Camera"); }

// What stands on each of the five points, "" for a free one.
std::vector<std::string> occupants(World& w) {
    std::vector<std::string> out;
    for (auto& p : barOf(w).arrayOfStandingPoints) {
        std::string names;
        for (Node* c : p->children()) names += (names.empty() ? "" : "+") + c->name;
        out.push_back(names);
    }
    return out;
}

TEST_F(CharacterTest, BarClosesAtStartThenOpensAndClosesWithTheCamera) {
    World w(roomWith());
    Button* button = w.node("/Canvas/BarButton")->getComponent<Button>();
    w.frames(2);
    EXPECT_FALSE(button->interactable);  // closing
    EXPECT_TRUE(bar(w)->activeSelf());
    w.seconds(0.8f);
    EXPECT_FALSE(bar(w)->activeSelf());
    EXPECT_TRUE(button->interactable);
    EXPECT_NEAR(camera(w)->position().y, 0.0f, 1e-4f);
    EXPECT_FALSE(barOf(w).isCharacterPanelOpen);
    Node* a = w.node("/Main Camera/Bar/Point0/BarA");
    EXPECT_NEAR(a->localScale().x, 0.1f, 1e-4f);
    EXPECT_FALSE(a->getComponent<CharacterManager>()->isAllowToDrag);
    EXPECT_EQ(layerOf(a), "Character_Layer");

    // The bar's top edge sat on the background's bottom edge (5 below the centre); 1.2 high.
    const float closedY = bar(w)->position().y;
    EXPECT_NEAR(closedY, -5.6f, 1e-4f);
    tapButton(w, "/Canvas/BarButton");
    w.frames(2);
    EXPECT_FALSE(button->interactable);
    w.seconds(0.8f);
    EXPECT_TRUE(barOf(w).isCharacterPanelOpen);
    EXPECT_FALSE(CameraController::stop);
    EXPECT_TRUE(button->interactable);
    EXPECT_NEAR(camera(w)->position().y, -1.2f, 1e-4f);
    EXPECT_NEAR(bar(w)->localPosition().y, -5.6f + 1.2f, 1e-4f);
    EXPECT_NEAR(bar(w)->position().y, closedY, 1e-4f);  // it rose as much as the camera sank
    EXPECT_NEAR(w.node("/Canvas/BarButton")->localPosition().y, 120.0f, 1e-3f);
    EXPECT_NEAR(a->localScale().x, 0.7f, 1e-4f);
    EXPECT_TRUE(a->getComponent<CharacterManager>()->isAllowToDrag);

    tapButton(w, "/Canvas/BarButton");
    w.seconds(1.0f);
    EXPECT_FALSE(bar(w)->activeSelf());
    EXPECT_NEAR(camera(w)->position().y, 0.0f, 1e-4f);
    EXPECT_NEAR(w.node("/Canvas/BarButton")->localPosition().y, 20.0f, 1e-3f);
    EXPECT_FALSE(a->getComponent<CharacterManager>()->isAllowToDrag);
}

TEST_F(CharacterTest, DraggingTheOpenBarScrollsItWithinItsLimits) {
    World w(roomWith());
    settle(w);
    openBar(w);
    const float y = bar(w)->position().y;
    const float camX = camera(w)->position().x;
    // 24 wide under a 15 wide view: the bar's local x stays within [-4.5, 4.5].
    // The finger scrolls only while it is over the bar, which moves along under it.
    struct Step { float fromX; float dx; float wantX; } steps[] = {{-7, 2, 2}, {-7, 10, 4.5f}, {7, -20, -4.5f}};
    for (auto s : steps) {
        const Vec3 from(s.fromX, y + 0.4f, 0);  // a free stretch of the bar
        w.drag(from, from + Vec3(s.dx, 0, 0), 10);
        w.frames(4);
        EXPECT_NEAR(bar(w)->localPosition().x, s.wantX, 2e-3f) << s.dx;
    }
    EXPECT_NEAR(camera(w)->position().x, camX, 1e-4f);  // the camera did not pan meanwhile
    EXPECT_FALSE(CameraController::stop);
}

TEST_F(CharacterTest, ABarSetNotToScrollIsWidenedToTheScreen) {
    World w(roomWith([](json& j) {
        json& bar = rootEntry(j, "Main Camera")["children"][0];
        componentEntry(bar, "CharacterBarController")["isScrollingOff"] = true;
        componentEntry(bar, "SpriteRenderer")["sprite"] = "sandbox/shelf_toys.svg";  // 4.2 wide
    }));
    w.frames(1);
    auto* sr = bar(w)->getComponent<SpriteRenderer>();
    EXPECT_EQ(sr->drawMode, DrawMode::Sliced);
    EXPECT_NEAR(sr->bounds().size.x, 15.0f, 1e-3f);  // the view's width at 1200x800
    EXPECT_FALSE(barOf(w).isScrollingOff);
    settle(w);
    openBar(w);
    const Vec3 from(-6, bar(w)->position().y, 0);
    w.drag(from, from + Vec3(3, 0, 0), 10);
    w.frames(4);
    EXPECT_NEAR(bar(w)->localPosition().x, 0.0f, 1e-4f);  // nothing to scroll
}

TEST_F(CharacterTest, CarriedAlongTheBarACharacterMakesRoom) {
    struct Case { const char* what; int over; std::vector<std::string> want; } cases[] = {
        {"over point 3: C and B move down", 3, {"BarA", "BarB", "BarC", "", ""}},
        {"over point 0: A moves up", 0, {"", "BarA", "BarB", "BarC", ""}},
        {"over its own point: nothing moves", 1, {"BarA", "", "BarB", "BarC", ""}},
    };
    for (const auto& c : cases) {
        World w(roomWith());
        settle(w);
        openBar(w);
        Node* d = w.node("/Main Camera/Bar/Point1/BarD");
        const Vec3 start = d->position();
        const Vec3 over = barOf(w).arrayOfStandingPoints[static_cast<std::size_t>(c.over)]->position();
        w.touchDownAt(start);
        w.frames(1);
        for (int i = 1; i <= 8; ++i) {
            w.touchMoveTo(start + (over + Vec3(0, 0.1f, 0) - start) * (i / 8.0f));
            w.frames(1);
        }
        w.seconds(0.3f);
        EXPECT_EQ(occupants(w), c.want) << c.what;
        // Let go over the bar: it is taken onto the point it made free.
        w.touchUp();
        w.seconds(0.5f);
        auto got = occupants(w);
        EXPECT_EQ(got[static_cast<std::size_t>(c.over)], "BarD") << c.what;
        EXPECT_NEAR(d->localScale().x, 0.7f, 1e-4f);
        EXPECT_EQ(d->localPosition(), Vec3(0.0f));
        EXPECT_EQ(layerOf(d), "Character_Layer");
        EXPECT_EQ(ItemMover::selectedItem.get(), nullptr);
    }
}

TEST_F(CharacterTest, APulledOutCharacterLostInTheRoomGoesBackIntoTheBar) {
    World w(roomWith());
    settle(w);
    openBar(w);
    Node* c = w.node("/Main Camera/Bar/Point3/BarC");
    auto* cm = c->getComponent<CharacterManager>();
    // Nothing there, and it started low: into the bar, on the free point nearest to where it was
    // let go (its own point 3 is free too, but farther).
    carry(w, c->position(), {6.2f, 2, 0});
    EXPECT_EQ(parentPath(c), "/Main Camera/Bar/Point4");
    EXPECT_EQ(c->localPosition(), Vec3(0.0f));
    EXPECT_TRUE(cm->isInCharacterBar);
    EXPECT_EQ(layerOf(c), "Character_Layer");
    EXPECT_EQ(c->localScale(), Vec3(0.7f, 0.7f, 1.0f));
    // Pulled out again and stood on the floor it stays there, out of the bar.
    carry(w, c->position(), {3.5f, -2.005f, 0});
    EXPECT_EQ(parentPath(c), "");
    EXPECT_FALSE(cm->isInCharacterBar);
    EXPECT_EQ(layerOf(c), "Default");
    // ... and dropped back on the bar, onto the nearest free point.
    carry(w, c->position(), barOf(w).arrayOfStandingPoints[3]->position() + Vec3(0.2f, 0.1f, 0));
    EXPECT_EQ(parentPath(c), "/Main Camera/Bar/Point3");
}

TEST_F(CharacterTest, AFullBarPutsTheDroppedCharacterOnPointZero) {
    World w(roomWith());
    settle(w);
    openBar(w);
    Node* kid = w.node("/Kid");
    // The kid fills point 4, then Buddy finds every point taken.
    carry(w, kid->position(), barOf(w).arrayOfStandingPoints[4]->position() + Vec3(0, 0.1f, 0));
    EXPECT_EQ(parentPath(kid), "/Main Camera/Bar/Point4");
    Node* buddy = w.node("/Buddy");
    carry(w, buddy->position(), barOf(w).arrayOfStandingPoints[2]->position() + Vec3(0.3f, 0.1f, 0));
    EXPECT_EQ(occupants(w)[0], "BarA+Buddy");
    // The kid's hands were hidden as it went in; what they held went home.
    auto* cm = kid->getComponent<CharacterManager>();
    EXPECT_FALSE(cm->arrayOfHands[0]->activeSelf());
    EXPECT_FALSE(cm->arrayOfHands[1]->activeSelf());
}

TEST_F(CharacterTest, ACharacterHoldingSomethingGivesItBackAsItEntersTheBar) {
    World w(roomWith([](json& j) {
        // The kid's hands are a place on it, and the balloon may go there.
        auto& kid = rootEntry(j, "Kid");
        kid["components"].insert(kid["components"].begin() + 1,
                                 json{{"type", "BoxCollider2D"}, {"size", {1.0, 1.4}}});
        kid["components"].push_back(json{{"type", "PlacingObjectData"}, {"isManualMode", true},
                                         {"sortingOrderOfPlacingObject", 50},
                                         {"arrayOfPoints", {"./RightArm_3/RightHand/RightGrip"}}});
        componentEntry(rootEntry(j, "Balloon"), "AttacherObjects")["arrayOfAreasToCollideWith"] = {"/Kid#BoxCollider2D"};
    }));
    settle(w);
    openBar(w);
    Node* kid = w.node("/Kid");
    Node* balloon = w.node("/Balloon");
    carry(w, balloon->position(), kid->position() + Vec3(0.1f, 0.1f, 0));
    ASSERT_EQ(parentPath(balloon), "/Kid/RightArm_3/RightHand/RightGrip");
    carry(w, kid->position(), barOf(w).arrayOfStandingPoints[4]->position() + Vec3(0, 0.1f, 0));
    EXPECT_EQ(parentPath(kid), "/Main Camera/Bar/Point4");
    EXPECT_EQ(parentPath(balloon), "");
    expectNear(balloon->position(), {4, 3, 0});
    EXPECT_FALSE(kid->getComponent<PlacingObjectData>()->enabled());
    // Taken by the bar, the kid can still be picked again: its place's collider is back on.
    EXPECT_TRUE(kid->getComponent<PlacingObjectData>()->myCollider2D->enabled());
    carry(w, kid->position(), {3.5f, -2.005f, 0});
    EXPECT_EQ(parentPath(kid), "");
    EXPECT_TRUE(kid->getComponent<PlacingObjectData>()->enabled());
}

TEST_F(CharacterTest, ClosingTheBarSendsItsThreadToysHome) {
    World w(roomWith([](json& j) {
        // The balloon lives on the bar.
        json balloon = rootEntry(j, "Balloon");
        auto& nodes = j["nodes"];
        nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](const json& n) { return n["name"] == "Balloon"; }), nodes.end());
        balloon["position"] = {6, 0.6, 0};
        componentEntry(balloon, "makeLineRendererAsChild")["threadAttacher"] = "/Main Camera/Bar/Balloon";
        rootEntry(j, "Main Camera")["children"][0]["children"].push_back(balloon);
    }));
    settle(w);
    openBar(w);
    Node* balloon = w.node("/Main Camera/Bar/Balloon");
    carry(w, balloon->position(), {0, 2, 0}, 0.02f);
    // Still sliding home when the bar closes: the closing starts the slide again.
    tapButton(w, "/Canvas/BarButton");
    w.seconds(0.3f);
    EXPECT_EQ(parentPath(balloon), "/Main Camera/Bar");
    EXPECT_NEAR(balloon->localPosition().x, 6.0f, 1e-3f);
    EXPECT_NEAR(balloon->localPosition().y, 0.6f, 1e-3f);
    // Opened again, the toy keeps the one thread it had, its end still on it.
    w.seconds(1.0f);
    openBar(w);
    EXPECT_EQ(w->findObjectsOfType<ThreadRenderer>(true).size(), 1u);
    auto* attacher = balloon->getComponent<AttacherObjects>();
    expectNear(attacher->threadUsing->arrayOfThreadPoints.back()->position(), w.node("/Main Camera/Bar/Balloon/String")->position());
}

// ---------------------------------------------------------------------------------------------
// Standing point searches

TEST_F(CharacterTest, NearestStandingPointAndNearestFreeOne) {
    World w(R"({"name": "points", "nodes": [
        {"name": "Bar", "components": [{"type": "CharacterBarController", "arrayOfStandingPoints": ["./P0", "./P1", "./P2"]}],
         "children": [{"name": "P0", "position": [0, 0, 0]}, {"name": "P1", "position": [1, 0, 0], "children": [{"name": "Taken"}]},
                      {"name": "P2", "position": [2, 0, 0]}]},
        {"name": "Probe", "position": [1.4, 0, 0]}]})");
    auto& b = *w.node("/Bar")->getComponent<CharacterBarController>();
    Node* probe = w.node("/Probe");
    EXPECT_EQ(b.FindTheNearestChild_WithoutParent(probe), 2);
    probe->setPosition(Vec3(0.5f, 0, 0));  // halfway between the two free ones: the lower index
    w.node("/Bar/P1")->child(0)->setParent(nullptr);
    EXPECT_EQ(b.FindTheNearestChild_WithoutParent(probe), 0);
    for (const char* p : {"/Bar/P0", "/Bar/P1", "/Bar/P2"}) w->createNode("X", w.node(p));
    probe->setPosition(Vec3(2, 0, 0));
    EXPECT_EQ(b.FindTheNearestChild_WithoutParent(probe), 0);  // all taken
}

}  // namespace
}  // namespace playset::test

namespace playset::test {
namespace {

// Work a behaviour started dies with it: the bar removed (its component alone) while it opens,
// a character removed while it falls. Nothing runs on what is gone (the sanitizer build checks).
TEST_F(CharacterTest, WorkOfARemovedBarOrCharacterStopsWithIt) {
    World w(roomWith());
    settle(w);
    tapButton(w, "/Canvas/BarButton");
    w.seconds(0.3f);
    const float camY = camera(w)->position().y;
    EXPECT_LT(camY, -0.1f);  // on its way down
    w->destroy(&barOf(w));
    w.seconds(1.0f);
    EXPECT_NEAR(camera(w)->position().y, camY, 1e-4f);  // the camera's move died with the bar
    EXPECT_TRUE(w.node("/Main Camera/Bar")->activeSelf());

    Node* kid = w.node("/Kid");
    w.drag(kid->position(), {-6, 3, 0}, 6);
    w.frames(6);  // let go in the air: falling
    const float y = kid->position().y;
    EXPECT_GT(y, -2.9f);
    w->destroy(kid->getComponent<CharacterManager>());
    w.seconds(1.0f);
    EXPECT_NEAR(kid->position().y, y, 1e-4f);
}

}  // namespace
}  // namespace playset::test
