// Where a released character settles: a free point of one of its places, a place without points
// (under its feet or straight below), the ground, the ground below, or back where the drag began;
// the depth re-sort of the characters standing close; outfits by number; the arms' sorting.
#include "CharacterWorld.h"

#include <ostream>

#include "engine/render/SkinnedSpriteMesh.h"

namespace playset::test {
namespace {

struct SettleCase {
    const char* name;
    const char* what;
    Vec3 releaseAt;
    const char* parent;  // "" for a root
    Vec3 settlesAt;
    int order;           // lowest sorting order once settled
    Vec3 scale;
};
std::ostream& operator<<(std::ostream& o, const SettleCase& c) { return o << c.what; }

class CharacterSettles : public CharacterTest, public ::testing::WithParamInterface<SettleCase> {};

// Background 10 high: the depth order of a height y is |500 - trunc(100 y)|; a character on the
// ground re-sorts to 10 k + 42 d. The floor node stands at y -3; the bar's factor is 0.7.
TEST_P(CharacterSettles, KidReleasedThere) {
    const SettleCase& c = GetParam();
    World w(roomWith());
    Node* kid = w.node("/Kid");
    settle(w);
    carry(w, kid->position(), c.releaseAt);
    EXPECT_EQ(parentPath(kid), c.parent);
    expectNear(kid->position(), c.settlesAt, c.what);
    EXPECT_EQ(lowestOrder(kid), c.order);
    EXPECT_EQ(layerOf(kid), "Default");
    EXPECT_EQ(kid->localScale(), c.scale);
    EXPECT_FALSE(kid->getComponent<CharacterManager>()->isInCharacterBar);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CharacterSettles,
    ::testing::Values(
        SettleCase{"FreePointOfAPlace", "a place with a free point: the nearest one", {-4.3f, 0.6f, 0}, "/Bench/P1", {-3.9f, 0.5f, 0}, 300, Vec3(1)},
        SettleCase{"FullPlacePassedOver", "a full place is passed over: down to the ground", {3, 1.6f, 0}, "", {3, -3, 0}, 10 + 42 * 800, Vec3(1)},
        SettleCase{"PlaceWithoutPointsUnderTheFeet", "a place without points under the feet: stays there", {-1.2f, -3.45f, 0}, "/Rug", {-1.2f, -3.45f, 0}, 700, Vec3(1)},
        SettleCase{"PlaceWithoutPointsBelow", "a place without points below: dropped onto it", {-0.8f, 0.005f, 0}, "/Rug", {-0.8f, -3.5f, 0}, 700, Vec3(1)},
        SettleCase{"GroundUnderTheFeet", "ground under the feet: stays, re-sorted", {3.5f, -2.005f, 0}, "", {3.5f, -2.005f, 0}, 10 + 42 * 700, Vec3(1)},
        SettleCase{"InTheAirAboveGround", "in the air: falls onto the ground below", {-6, 3, 0}, "", {-6, -3, 0}, 10 + 42 * 800, Vec3(1)},
        SettleCase{"NothingAnywhereBackToTheDragStart", "nothing anywhere, picked in the room: back to the drag start", {6.2f, 2, 0}, "", {-6, -2, 0},
                   10 + 42 * 700, Vec3(0.7f, 0.7f, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, SnapPlaysThePlacesSoundThenRaisesItsEventWithThePoint) {
    World w(roomWith());
    Node* kid = w.node("/Kid");
    std::vector<Node*> placed;
    w.node("/Bench")->getComponent<PlacingObjectData>()->OnObjectPlaced.subscribe([&](Node* p) { placed.push_back(p); });
    settle(w);
    w.drag(kid->position(), {-4.3f, 0.6f, 0}, 6);
    w.frames(4);  // released; the 0.25 s move is under way
    EXPECT_EQ(parentPath(kid), "/Bench/P1");
    EXPECT_TRUE(placed.empty());
    ASSERT_FALSE(w.audio().played.empty());
    EXPECT_EQ(w.audio().played.back().clip, "drop.ogg");
    w.seconds(0.3f);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], w.node("/Bench/P1"));
    EXPECT_TRUE(w->log().contains("Object is dragged inside an area"));
    // P1 taken: the next one gets P0.
    Node* buddy = w.node("/Buddy");
    carry(w, buddy->position(), {-4.3f, 0.6f, 0});
    EXPECT_EQ(parentPath(buddy), "/Bench/P0");
}

TEST_F(CharacterTest, WithoutItsAnimationFlagOnlyTheGroundCounts) {
    World w(roomWith([](json& j) { componentEntry(rootEntry(j, "Kid"), "CharacterManager")["isAllowToChangeAnimation"] = false; }));
    Node* kid = w.node("/Kid");
    settle(w);
    carry(w, kid->position(), {-1.2f, -3.455f, 0});  // over the rug: not taken
    EXPECT_EQ(parentPath(kid), "");
    expectNear(kid->position(), {-1.2f, -3.455f, 0});
    EXPECT_EQ(lowestOrder(kid), 10 + 42 * 845);
    carry(w, kid->position(), {-1.2f, 2, 0});  // in the air: falls, still past the rug
    EXPECT_EQ(parentPath(kid), "");
    expectNear(kid->position(), {-1.2f, -3, 0});
}

TEST_F(CharacterTest, NeighboursAreReSortedByTheirHeightsInOnePass) {
    World w(roomWith());
    Node* kid = w.node("/Kid");
    Node* buddy = w.node("/Buddy");
    settle(w);
    // Buddy stands at -2.5; the kid is let go just above, close enough to meet.
    carry(w, kid->position(), {1.3f, -2.405f, 0});
    EXPECT_EQ(lowestOrder(buddy), 10 + 42 * 750);
    EXPECT_EQ(lowestOrder(kid), 20 + 42 * 740);
    EXPECT_EQ(layerOf(buddy), "Default");
    // The lower one is drawn in front; the other renderers keep their distances.
    EXPECT_GT(lowestOrder(buddy), lowestOrder(kid));
    EXPECT_EQ(kid->find("Body")->getComponent<SpriteRenderer>()->sortingOrder, lowestOrder(kid) + 1);
    // Far apart, only the one let go is re-sorted. (Picked where Buddy, drawn in front, is not.)
    carry(w, kid->position() + Vec3(0.4f, 0, 0), {3.9f, -2.005f, 0});
    EXPECT_EQ(lowestOrder(kid), 10 + 42 * 700);
    EXPECT_EQ(lowestOrder(buddy), 10 + 42 * 750);
}

TEST_F(CharacterTest, ASecondFailureLeavesItAtTheDragStartOnTheWorldsLayer) {
    World w(roomWith());
    Node* stuck = w.node("/Stuck");
    settle(w);
    carry(w, stuck->position(), {6.2f, 2, 0});
    EXPECT_EQ(parentPath(stuck), "");
    expectNear(stuck->position(), {7, -3, 0});
    EXPECT_EQ(layerOf(stuck), "Default");
    EXPECT_TRUE(w->log().contains("Resetting the Character Position."));
    EXPECT_FALSE(stuck->getComponent<CharacterManager>()->isInCharacterBar);
    // The guard is down again: the next drag can return and settle once more.
    carry(w, stuck->position(), {-6, 3, 0});
    expectNear(stuck->position(), {-6, -3, 0});
}

TEST_F(CharacterTest, PlacingShowsTheHandsWhoseGripsHoldThings) {
    World w(roomWith());
    Node* kid = w.node("/Kid");
    auto* cm = kid->getComponent<CharacterManager>();
    settle(w);
    ASSERT_EQ(cm->arrayOfHands[0].get(), w.node("/Kid/LeftArm_3/LeftHand"));
    ASSERT_EQ(cm->arrayOfHands[1].get(), w.node("/Kid/RightArm_3/RightHand"));
    cm->arrayOfHands[0]->setActive(false);
    cm->arrayOfHands[1]->setActive(false);
    carry(w, kid->position(), {3.5f, -2.005f, 0});
    EXPECT_TRUE(cm->arrayOfHands[0]->activeSelf());
    EXPECT_TRUE(cm->arrayOfHands[1]->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// Outfits by number

struct OutfitCase {
    const char* name;
    const char* what;
    std::function<void(CharacterManager&)> change;
    const char* group;  // the variants' parent under the kid
    int active;         // the one variant left on (-1: the authored first one stays)
};
std::ostream& operator<<(std::ostream& o, const OutfitCase& c) { return o << c.what; }
class Outfits : public CharacterTest, public ::testing::WithParamInterface<OutfitCase> {};

TEST_P(Outfits, ExactlyOneVariantIsLeftOn) {
    const OutfitCase& c = GetParam();
    World w(roomWith());
    auto* cm = w.node("/Kid")->getComponent<CharacterManager>();
    w.frames(1);
    c.change(*cm);
    const std::string group = c.group;
    for (const std::string side : {"", "L", "R"}) {
        Node* g = w->nodeAtPath("/Kid/" + (side.empty() ? group : group + side));
        if (!g) continue;
        for (std::size_t i = 0; i < g->childCount(); ++i)
            EXPECT_EQ(g->child(i)->activeSelf(), static_cast<int>(i) == (c.active < 0 ? 0 : c.active))
                << c.what << ": " << g->child(i)->path();
    }
    // Switching a variant never changes the number the clothes swap with.
    EXPECT_EQ(cm->currentDressNumber, 0);
    EXPECT_EQ(cm->currentShoeNumber, 0);
    EXPECT_EQ(cm->currentGloveNumber, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Outfits,
    ::testing::Values(
        OutfitCase{"Dress1", "dress 1", [](CharacterManager& c) { c.ChangeMyDressTo(1); }, "Dresses", 1},
        OutfitCase{"Shoes2", "shoes 2 on both feet", [](CharacterManager& c) { c.ChangeMyShoesTo(2); }, "Shoes", 2},
        OutfitCase{"Gloves1", "gloves 1 on both hands", [](CharacterManager& c) { c.ChangeMyGlovesTo(1); }, "Gloves", 1},
        OutfitCase{"NumberWithoutVariant", "a number with no variant changes nothing", [](CharacterManager& c) { c.ChangeMyShoesTo(7); }, "Shoes", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, TheWornDressIsTheLastActiveOne) {
    World w(roomWith([](json& j) {
        for (auto& group : rootEntry(j, "Kid")["children"])
            if (group["name"] == "Dresses") group["children"][2]["active"] = true;
    }));
    w.frames(1);
    EXPECT_EQ(w.node("/Kid")->getComponent<CharacterManager>()->currentDressNumber, 2);
}

TEST_F(CharacterTest, ArmSortingActsOncePerCycleUntilTheReset) {
    World w(roomWith());
    auto* cm = w.node("/Kid")->getComponent<CharacterManager>();
    auto* left = w.node("/Kid/SpriteMeshes/LeftArm_2")->getComponent<SkinnedSpriteMesh>();
    auto* right = w.node("/Kid/SpriteMeshes/RightArm_2")->getComponent<SkinnedSpriteMesh>();
    w.frames(1);
    const int high = cm->GetHighestSortingOrder(), low = cm->GetLowesetSortingOrder();
    cm->ChangeLeftHandSorting(1);
    EXPECT_EQ(left->sortingOrder, high + 1);
    cm->ChangeRightHandSorting(0);  // the same cycle: ignored
    EXPECT_EQ(right->sortingOrder, 3);
    cm->ResetMyAnimatorEventValues();
    cm->ChangeRightHandSorting(0);
    EXPECT_EQ(right->sortingOrder, low - 1);
    EXPECT_EQ(right->sortingLayerName, "Default");
}

}  // namespace
}  // namespace playset::test
