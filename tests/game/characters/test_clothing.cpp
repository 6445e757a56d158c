// Dresses, shoes and gloves dropped on a child swap outfits with it and fall to the ground showing
// what it wore; dropped elsewhere they settle or go home. The balloon's thread follows it.
#include "CharacterWorld.h"

#include "engine/render/LineRenderer.h"
#include "game/characters/AttacherObjects.h"
#include "game/characters/ClothAttacherObjects.h"
#include "game/characters/PairAttacher.h"

namespace playset::test {
namespace {

// Gives the path of the picture a node shows, or "" when it has no renderer or no sprite, so a
// missing picture fails as a readable mismatch instead of a null access.
std::string spriteOf(Node* n) {
    auto* sr = n->getComponent<SpriteRenderer>();
    return sr && sr->sprite ? sr->sprite->path : "";
}

// Names the variants left on, in child order. Comparing the result with a one-element list proves
// both that the wanted variant is on and that its siblings are off.
std::vector<std::string> activeChildren(Node* group) {
    std::vector<std::string> out;
    for (Node* c : group->children())
        if (c->activeSelf()) out.push_back(c->name);
    return out;
}

// The dress starts out holding number 2 and the kid wearing 0. Each drop on the kid trades the two
// numbers, so a second drop must restore both sides.
TEST_F(CharacterTest, DressSwapsWithTheKidAndFallsShowingTheFormerOneFolded) {
    World w(roomWith());
    Node* dress = w.node("/Dress");
    Node* kid = w.node("/Kid");
    auto* cm = kid->getComponent<CharacterManager>();
    auto* item = dress->getComponent<ClothAttacherObjects>();
    settle(w);
    w.drag(dress->position(), {-6, -1.8f, 0}, 6);
    // The swap is done at once on release while the fall takes longer, so after four frames the
    // numbers and picture have changed but the dress has not yet landed.
    w.frames(4);
    EXPECT_EQ(activeChildren(w.node("/Kid/Dresses")), std::vector<std::string>{"Dress2"});
    EXPECT_EQ(cm->currentDressNumber, 2);
    EXPECT_EQ(item->currentIndexHolding, 0);
    EXPECT_EQ(spriteOf(dress), "sandbox/block.svg");
    EXPECT_GT(dress->position().y, -3.0f + 0.1f);  // still falling
    w.seconds(0.6f);
    expectNear(dress->position(), {-6, -3, 0});
    // On the ground a dress takes the depth of its height directly: |500 - trunc(100 * -3)| = 800.
    // Characters go on to turn that depth into 10 k + 42 d.
    EXPECT_EQ(lowestOrder(dress), 800);
    EXPECT_EQ(layerOf(dress), "Default");
    // Its box now fits the folded picture, and the same drop swaps back.
    ASSERT_EQ(dress->getComponents<BoxCollider2D>().size(), 1u);
    carry(w, dress->position(), {-6, -1.8f, 0});
    EXPECT_EQ(activeChildren(w.node("/Kid/Dresses")), std::vector<std::string>{"Dress0"});
    EXPECT_EQ(item->currentIndexHolding, 2);
    EXPECT_EQ(spriteOf(dress), "sandbox/duck.svg");
}

TEST_F(CharacterTest, DressDroppedWhereNothingTakesItJumpsHome) {
    World w(roomWith());
    Node* dress = w.node("/Dress");
    settle(w);
    carry(w, dress->position(), {6.2f, 3, 0});
    EXPECT_EQ(parentPath(dress), "");
    expectNear(dress->position(), {-2, 2.5f, 0});
    // Back home it has its resting order again, not one worked out from its height, which would be
    // |500 - 250| = 250.
    EXPECT_EQ(lowestOrder(dress), 5);
    EXPECT_EQ(layerOf(dress), "Default");
    // Over the ground the circle finds first, it stays, drawn by its height.
    carry(w, dress->position(), {2.5f, -2.005f, 0});
    expectNear(dress->position(), {2.5f, -2.005f, 0});
    // trunc(100 * -2.005) = trunc(-200.5) = -200, hence 700. The extra half step keeps float error
    // from tipping the truncation to a neighbouring number.
    EXPECT_EQ(lowestOrder(dress), 700);
}

// The flag makes the bench hand back what snaps onto it: the dress reaches the point, the event is
// raised, and then it is moved to its start at a small scale and grows there.
TEST_F(CharacterTest, DressSnappedOntoAPlaceThatSendsThingsHomeShrinksAndGrowsBackAtItsStart) {
    World w(roomWith([](json& j) { componentEntry(rootEntry(j, "Bench"), "PlacingObjectData")["isTouchedObjectReset"] = true; }));
    Node* dress = w.node("/Dress");
    std::vector<Node*> placed;
    w.node("/Bench")->getComponent<PlacingObjectData>()->OnObjectPlaced.subscribe([&](Node* p) { placed.push_back(p); });
    settle(w);
    w.drag(dress->position(), {-5.0f, 0.55f, 0}, 6);
    // Long enough for the 0.25 s snap to end and its event to come, short enough to catch the
    // dress while it is still growing. A longer wait would miss the small scale checked below.
    w.seconds(0.35f);
    ASSERT_EQ(placed.size(), 1u);  // the snap's event still comes
    EXPECT_EQ(parentPath(dress), "");
    expectNear(dress->position(), {-2, 2.5f, 0});
    EXPECT_LT(dress->localScale().x, 0.5f);  // growing back
    w.seconds(1.0f);
    EXPECT_NEAR(dress->localScale().x, 1.0f, 1e-4f);
}

// Calls open() directly, with no drag and no kid involved, so the unfolded picture and the
// refitted box come from the item alone.
TEST_F(CharacterTest, OpenUnfoldsTheDressItHolds) {
    World w(roomWith());
    auto* item = w.node("/Dress")->getComponent<ClothAttacherObjects>();
    w.frames(1);
    item->open();
    w.frames(1);
    EXPECT_EQ(spriteOf(w.node("/Dress")), "sandbox/magic_hat.svg");
    EXPECT_TRUE(w->log().contains("Invoke1"));
    auto boxes = w.node("/Dress")->getComponents<BoxCollider2D>();
    // Refitting must leave a single box: a leftover one would keep the folded picture's area
    // touchable and make boxes[0] ambiguous.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NEAR(boxes[0]->size->x, 1.6f, 1e-3f);  // the hat's width
}

struct PairCase {
    const char* what;
    const char* pair;
    const char* group;  // the kid's variants of that kind (left side)
    // The two numbers trade places: this is what the pair held before the drop, and pairHoldsAfter
    // is what the kid wore.
    int kidWearsAfter;
    int pairHoldsAfter;
    // Pictures on the pair's first and second child once it holds the kid's former number.
    const char* firstPicture;
    const char* secondPicture;
};
// Lets the test framework print a failing case by its description instead of dumping the struct's
// bytes.
std::ostream& operator<<(std::ostream& o, const PairCase& c) { return o << c.what; }
class PairSwap : public CharacterTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairSwap, PairSwapsWithTheKidAndFalls) {
    const PairCase& c = GetParam();
    World w(roomWith());
    Node* pair = w.node(std::string("/") + c.pair);
    Node* kid = w.node("/Kid");
    settle(w);
    carry(w, pair->position(), {-6, -1.8f, 0});
    const std::string g = c.group;
    // The group name ends in a plural s that its variants lack: "Shoes" with number 1 gives
    // "ShoeL1" under "/Kid/ShoesL", and "Gloves" with 2 gives "GloveR2" under "/Kid/GlovesR"
    // below.
    EXPECT_EQ(activeChildren(w.node("/Kid/" + g + "L")), std::vector<std::string>{g.substr(0, g.size() - 1) + "L" + std::to_string(c.kidWearsAfter)});
    EXPECT_EQ(activeChildren(w.node("/Kid/" + g + "R")), std::vector<std::string>{g.substr(0, g.size() - 1) + "R" + std::to_string(c.kidWearsAfter)});
    auto* cm = kid->getComponent<CharacterManager>();
    EXPECT_EQ(std::string(c.pair) == "Shoes" ? cm->currentShoeNumber : cm->currentGloveNumber, c.kidWearsAfter);
    EXPECT_EQ(pair->getComponent<PairAttacher>()->currentIndexHolding, c.pairHoldsAfter);
    EXPECT_EQ(spriteOf(pair->child(0)), c.firstPicture);
    EXPECT_EQ(spriteOf(pair->child(1)), c.secondPicture);
    expectNear(pair->position(), {-6, -3, 0});
}

// The pair's name labels the test because generated names must be unique and free of spaces, which
// the descriptions are not.
INSTANTIATE_TEST_SUITE_P(
    Table, PairSwap,
    ::testing::Values(PairCase{"shoes 1 on a kid wearing 0", "Shoes", "Shoes", 1, 0, "sandbox/block.svg", "sandbox/duck.svg"},
                      PairCase{"gloves 2 on a kid wearing 0", "Gloves", "Gloves", 2, 0, "sandbox/block.svg", "sandbox/duck.svg"}),
    [](const auto& info) { return std::string(info.param.pair); });

TEST_F(CharacterTest, PairWithNothingBelowGoesBackWhereItCameFrom) {
    World w(roomWith());
    Node* shoes = w.node("/Shoes");
    settle(w);
    const std::string home = parentPath(shoes);
    const Vec3 start = shoes->position();
    carry(w, shoes->position(), {6.2f, 3, 0});
    // Not left hanging where nothing holds it, still drawn as carried.
    EXPECT_EQ(parentPath(shoes), home);
    expectNear(shoes->position(), start);
    // A pair draws through its children, so the layer is read from a picture and not from the
    // pair's own node.
    EXPECT_EQ(shoes->child(0)->getComponent<SpriteRenderer>()->sortingLayerName, "Default");
    // Over the bench's free point it snaps, with the bench's sound.
    carry(w, shoes->position(), {-5.0f, 0.55f, 0});
    EXPECT_EQ(parentPath(shoes), "/Bench/P0");
    // 300 is the bench's order, the same a character gets there. By its height of about 0.5 the
    // pair would get around 450.
    EXPECT_EQ(lowestOrder(shoes), 300);
    EXPECT_EQ(w.audio().played.back().clip, "drop.ogg");
}

TEST_F(CharacterTest, PairLetGoOverTheOpenBarBesideTheKidsGoesHome) {
    World w(roomWith());
    Node* gloves = w.node("/Gloves");
    settle(w);
    const Vec3 start = gloves->position();
    openBar(w);
    // The bar's free point lies below the background: left hanging there the gloves would be
    // out of reach once the bar closes.
    const Vec3 freePoint = w.node("/Main Camera/Bar/Point4")->position();
    // Guards the premise: if the point lay on the background, the gloves could rightly stay there
    // and the test would prove nothing.
    ASSERT_LT(freePoint.y, -5.0f);
    carry(w, gloves->position(), freePoint);
    expectNear(gloves->position(), start);
    for (Node* picture : gloves->children()) EXPECT_EQ(layerOf(picture), "Default") << picture->name;
    EXPECT_EQ(gloves->getComponent<PairAttacher>()->currentIndexHolding, 2);  // nobody dressed
}

// Over the open bar, just below the floor's front edge: the circle still touches the floor, but a
// toy left lying there would be off the background, out of reach once the bar closes.
struct EdgeCase {
    const char* what;
    const char* path;
    Vec3 home;
};
std::ostream& operator<<(std::ostream& o, const EdgeCase& c) { return o << c.what; }
class LetGoBelowTheFloorsEdge : public CharacterTest, public ::testing::WithParamInterface<EdgeCase> {};

// The same drop is tried with a plain toy, a dress and a pair, since each kind brings its own
// component to the release.
TEST_P(LetGoBelowTheFloorsEdge, EndsOnTheBackground) {
    const EdgeCase& c = GetParam();
    World w(roomWith([](json& j) {
        // A toy with nothing but the basic dragging component. Its position must match the home
        // given in the table.
        j["nodes"].push_back(json::parse(R"({"name": "Toy", "position": [2, 3, 0], "components": [
            {"type": "SpriteRenderer", "sprite": "sandbox/duck.svg", "sortingOrder": 5},
            {"type": "BoxCollider2D", "size": [0.8, 0.8]}, {"type": "Interactable"}]})"));
    }));
    Node* item = w.node(c.path);
    settle(w);
    openBar(w);
    const Vec3 drop(4.0f, -5.1f, 0.0f);  // beside the bar's free point, nobody under it
    ASSERT_FALSE(OnBackground(drop));
    carry(w, item->position(), drop);
    expectNear(item->position(), c.home, c.what);
    EXPECT_TRUE(OnBackground(item->position()));
    // Searches the children too, because the shoes' pictures sit below the dragged node.
    for (auto* sr : item->getComponentsInChildren<SpriteRenderer>()) EXPECT_EQ(sr->sortingLayerName, "Default") << c.what;
}

// Test names may not contain a slash, so the leading one is cut: "/Toy" becomes "Toy".
INSTANTIATE_TEST_SUITE_P(Table, LetGoBelowTheFloorsEdge,
                         ::testing::Values(EdgeCase{"toy goes home", "/Toy", {2, 3, 0}},
                                           EdgeCase{"dress goes home", "/Dress", {-2, 2.5f, 0}},
                                           EdgeCase{"shoes go home", "/Shoes", {0, 2.5f, 0}}),
                         [](const auto& info) { return std::string(info.param.path).substr(1); });

// Both items are let go at the same spot over the same bar character, so the different outcome
// depends on the kind of clothing and not on where it was dropped.
TEST_F(CharacterTest, DressRefusedByAKidInTheBarGlovesAreNot) {
    World w(roomWith());
    settle(w);
    openBar(w);
    Node* barKid = w.node("/Main Camera/Bar/Point0/BarA");
    auto* cm = barKid->getComponent<CharacterManager>();
    Node* dress = w.node("/Dress");
    carry(w, dress->position(), barKid->position() + Vec3(0, 0.2f, 0));
    expectNear(dress->position(), {-2, 2.5f, 0});
    EXPECT_EQ(cm->currentDressNumber, 0);
    Node* gloves = w.node("/Gloves");
    carry(w, gloves->position(), barKid->position() + Vec3(0, 0.2f, 0));
    EXPECT_EQ(cm->currentGloveNumber, 2);
    EXPECT_EQ(gloves->getComponent<PairAttacher>()->currentIndexHolding, 0);
}

// ---------------------------------------------------------------------------------------------
// The balloon on its thread

TEST_F(CharacterTest, BalloonLetGoOverAPlaceWithoutPointsStaysThere) {
    // The balloon settles on the areas listed for it, so the rug's collider is named here. The rug
    // also gets a sound of its own, to tell its placing from others.
    World w(roomWith([](json& j) {
        componentEntry(rootEntry(j, "Balloon"), "AttacherObjects")["arrayOfAreasToCollideWith"] = {"/Rug#BoxCollider2D"};
        componentEntry(rootEntry(j, "Rug"), "PlacingObjectData")["arrayOfObjectPlacedSounds"] = {"pop.ogg"};
    }));
    Node* balloon = w.node("/Balloon");
    settle(w);
    carry(w, balloon->position(), {-1.3f, -3.5f, 0});
    EXPECT_EQ(parentPath(balloon), "/Rug");
    expectNear(balloon->position(), {-1.3f, -3.5f, 0});
    // The order comes from the rug, as for a character standing on it. The height -3.5 would give
    // 500 + 350 = 850.
    EXPECT_EQ(lowestOrder(balloon), 700);
    EXPECT_EQ(w.audio().played.back().clip, "pop.ogg");
}

TEST_F(CharacterTest, ThreadFollowsTheBalloonAndItSlidesBack) {
    World w(roomWith());
    Node* balloon = w.node("/Balloon");
    auto* attacher = balloon->getComponent<AttacherObjects>();
    settle(w);
    Node* thread = attacher->thread.get();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(parentPath(thread), "/Threads");
    auto* line = thread->getComponent<LineRenderer>();
    auto& points = attacher->threadUsing->arrayOfThreadPoints;
    // Stops the test here on a wrong count, since the check below reads six positions by index.
    ASSERT_EQ(line->positionCount(), 6);
    EXPECT_NEAR(line->startWidth, 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(line->colorAt(0.5f).a, 1.0f);  // the colour's alpha does not thin the thread

    Node* string = w.node("/Balloon/String");
    // Checks the whole chain: the last point on the balloon's string, the first on the knot, and
    // each line vertex on its point. Only x and y are compared, within 0.002.
    auto followsEveryFrame = [&](const char* when) {
        expectNear(points.back()->position(), string->position(), when);
        expectNear(points.front()->position(), w.node("/BalloonKnot")->position(), when);
        for (int i = 0; i < 6; ++i) expectNear(line->getPosition(i), points[static_cast<std::size_t>(i)]->position(), when);
    };
    // The touch is driven by hand instead of through carry(), so the thread can be checked after
    // every single move and not just once the balloon has settled.
    w.touchDownAt(balloon->position());
    w.frames(1);
    for (int i = 1; i <= 8; ++i) {
        w.touchMoveTo(Vec3(4, 3, 0) + Vec3(-0.5f * i, -0.2f * i, 0));
        w.frames(1);
        followsEveryFrame("carried");
    }
    w.touchUp();
    w.frames(4);  // let go over nothing of its own: it slides home
    // The carry ended at (0, 1.4), over 4 units from home. Still being away from home after four
    // frames shows that it slides and does not jump.
    EXPECT_GT(glm::distance(balloon->position(), Vec3(4, 3, 0)), 0.05f);
    w.seconds(0.3f);
    expectNear(balloon->position(), {4, 3, 0});
    followsEveryFrame("home");
    // Over the bench it snaps to a point, the thread still on it.
    carry(w, balloon->position(), {-5.0f, 0.55f, 0});
    EXPECT_EQ(parentPath(balloon), "/Bench/P0");
    followsEveryFrame("on the bench");
}

}  // namespace
}  // namespace playset::test
