// Depth order: the world rule that draws lower objects in front, the re-basing of an object's
// renderers, the areas' placing orders, and going home.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "engine/render/SkinnedSpriteMesh.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/input/MainScript.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "support/CaseNames.h"
#include "support/World.h"

namespace playset {
namespace {

using test::World;

class DepthOrder : public ::testing::Test {
protected:
    // Stretches the 10-unit background to 12, which makes the half height 6 and the order at y = 0
    // equal to 600.
    static std::string tallBackground() {
        json j = json::parse(test::fixture("drag_react.json"));
        j["nodes"][1]["scale"] = json::array({1.0f, 1.2f, 1.0f});  // 12 units high
        return j.dump();
    }
};

struct HeightCase {
    float y;
    // The cases fit 100 x (6 - y) with the sign and the fraction dropped. At y = 2.5 that is 350,
    // at -1.234 it is 723.4 and gives 723, and at 7, above the background, -100 gives 100.
    int order;
};
std::ostream& operator<<(std::ostream& o, const HeightCase& c) { return o << "y = " << c.y; }

class WorldRule : public DepthOrder, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(WorldRule, OrderOfAHeightUnderATwelveUnitBackground) {
    World w(tallBackground());
    // The orders in the table hold for this half height alone, so a different one stops the test
    // before it reports misleading numbers.
    ASSERT_FLOAT_EQ(MainScript::maxHeightFromCenter, 6.0f);
    EXPECT_EQ(WorldDepthOrder(GetParam().y), GetParam().order) << "y = " << GetParam().y;
}

// -2.01 gives 801 only when 100 x -2.01 is a single-precision product (-201 exactly).
INSTANTIATE_TEST_SUITE_P(Cases, WorldRule,
                         ::testing::Values(HeightCase{6.0f, 0}, HeightCase{2.5f, 350}, HeightCase{-1.234f, 723},
                                           HeightCase{7.0f, 100}, HeightCase{0.3f, 570}, HeightCase{-0.7f, 670},
                                           HeightCase{-2.01f, 801}, HeightCase{-0.005f, 600}),
                         [](const auto& info) { return test::caseName("AtY", info.param.y); });

TEST_F(DepthOrder, ReBasingPutsTheLowestOnTheOrderAndKeepsTheGaps) {
    World w(test::fixture("drag_react.json"));
    w.frames(1);
    auto* stack = w.node("/Stack")->getComponent<Interactable>();
    EXPECT_EQ(stack->GetLowesetSortingOrder(), 5);
    EXPECT_EQ(stack->GetHighestSortingOrder(), 9);  // inactive renderers count
    // The lowest order found at the start is remembered as the object's own.
    EXPECT_EQ(stack->initSortingOrder, 5);
    // The lowest renderer moves from 5 to 100 and the others shift by the same 95, so 7 becomes
    // 102 and 9 becomes 104. Equal shifts keep the parts drawn in the same order among themselves.
    stack->ChangeMySortingOrderAccordingToPlace(100, "Character_Layer");
    struct Expect {
        const char* path;
        int order;
    };
    // "/Stack/Off" is in the list because an inactive renderer has to be shifted too; left behind,
    // it would be out of order when it is switched on.
    for (const Expect& e : {Expect{"/Stack/Low", 100}, Expect{"/Stack", 102}, Expect{"/Stack/Off", 104}}) {
        auto* sr = w.node(e.path)->getComponent<SpriteRenderer>();
        EXPECT_EQ(sr->sortingOrder, e.order) << e.path;
        EXPECT_EQ(sr->sortingLayerName, "Character_Layer") << e.path;
    }
}

TEST_F(DepthOrder, ObjectDrawnOnlyBySkinnedMeshesTakesItsOrdersFromThem) {
    World w(test::fixture("drag_react.json"));
    w.frames(1);
    auto* puppet = w.node("/Puppet")->getComponent<Interactable>();
    EXPECT_EQ(puppet->GetLowesetSortingOrder(), 3);
    EXPECT_EQ(puppet->GetHighestSortingOrder(), 8);
    EXPECT_NEAR(puppet->boundsArea, 1.2f, 1e-4f);  // measured from the first mesh
    // The arm is the lowest at 3, so the shift is 17: 3 becomes 20 and 8 becomes 25. The meshes
    // follow the same rule as sprites.
    puppet->ChangeMySortingOrderAccordingToPlace(20, "Default");
    EXPECT_EQ(w.node("/Puppet/Arm")->getComponent<SkinnedSpriteMesh>()->sortingOrder, 20);
    EXPECT_EQ(w.node("/Puppet")->getComponent<SkinnedSpriteMesh>()->sortingOrder, 25);
}

TEST_F(DepthOrder, HeightReBasingOfANodeShiftsEachRendererKindFromItsFirstMember) {
    World w(test::fixture("drag_react.json"));  // background 10 high: y = 4 gives 100
    Node* refs = w.node("/Refs");
    refs->setLocalScale(Vec3(0.5f));
    // The sprite starts at 40 and the mesh at 60, yet both end on 100, that is (5 - 4) x 100. Each
    // kind gets its own shift, so the gap of 20 between the kinds is lost; one common shift would
    // have left the mesh at 120.
    ChangeNodeSortingOrderByHeight(refs);
    auto* sr = refs->getComponent<SpriteRenderer>();
    auto* mesh = w.node("/Refs/Mesh")->getComponent<SkinnedSpriteMesh>();
    EXPECT_EQ(sr->sortingOrder, 100);
    EXPECT_EQ(mesh->sortingOrder, 100);
    EXPECT_EQ(mesh->sortingLayerName, "Default");
    // Re-basing changes orders and layer; the half size set above must survive it.
    EXPECT_EQ(refs->localScale(), Vec3(0.5f));
}

struct AreaOrderCase {
    const char* what;
    bool manual;
    bool sprite, mesh;
    // Stored on the area by hand. It counts in manual mode or when there is no reference, and is
    // otherwise replaced by an order derived from the reference.
    int authored;
    int expected;
};
std::ostream& operator<<(std::ostream& o, const AreaOrderCase& c) { return o << c.what; }

class AreaOrder : public DepthOrder, public ::testing::WithParamInterface<AreaOrderCase> {};

TEST_P(AreaOrder, PlacingOrderFollowsTheReferences) {
    const AreaOrderCase& c = GetParam();
    World w(test::fixture("drag_react.json"));
    Node* n = w->createNode("Area");
    n->addComponent<BoxCollider2D>();
    // The area is added first and its fields are filled in afterwards, so the order has to be
    // worked out from the fields as they stand when getSortingOrderToPlace is called.
    auto* area = n->addComponent<PlacingObjectData>();
    area->isManualMode = c.manual;
    area->sortingOrderOfPlacingObject = c.authored;
    // The sprite's order is 40, so an object placed here gets 41 and is drawn just in front of it.
    if (c.sprite) area->objectForReference_SP = w.node("/Refs")->getComponent<SpriteRenderer>();
    // The mesh's order is 60, which gives 61. When both references are set, the sprite's 41 is
    // passed over.
    if (c.mesh) area->objectForReference_SMI = w.node("/Refs/Mesh")->getComponent<SkinnedSpriteMesh>();
    EXPECT_EQ(area->getSortingOrderToPlace(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AreaOrder,
    ::testing::Values(AreaOrderCase{"sprite reference: one above it", false, true, false, 7, 41},
                      AreaOrderCase{"both references: the mesh wins", false, true, true, 7, 61},
                      AreaOrderCase{"no reference: the stored order", false, false, false, 7, 7},
                      AreaOrderCase{"manual mode: the authored order whatever the references", true, true, true,
                                    7, 7}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DepthOrder, GoingHomeUnderATurnedParentSetsTheWorldRotation) {
    World w(test::fixture("drag_react.json"));
    w.frames(1);
    Node* tilted = w.node("/Turned/Tilted");
    auto* it = tilted->getComponent<Interactable>();
    // Parent, position, scale and the drag permission are all disturbed here, so each check below
    // can pass only if ResetMe puts that part back.
    tilted->setParent(nullptr);
    tilted->setPosition(Vec3(-2, -2, 0));
    tilted->setLocalScale(Vec3(0.3f));
    it->isAllowToDrag = false;
    it->ResetMe();
    EXPECT_EQ(tilted->parent(), w.node("/Turned"));
    EXPECT_NEAR(tilted->eulerAngles().z, 10.0f, 1e-3f);     // the world angle, not 45 + 10
    // The parent is turned by 45 degrees. To stand at 10 in the world the object needs 10 - 45 =
    // -35 locally, which reads as 325.
    EXPECT_NEAR(tilted->localEulerAngles().z, 325.0f, 1e-3f);
    EXPECT_EQ(tilted->localPosition(), Vec3(0.0f));
    EXPECT_EQ(tilted->localScale(), Vec3(1.0f));
    EXPECT_TRUE(it->isAllowToDrag);
}

TEST_F(DepthOrder, ObjectsOwnLoopSoundPlaysWhenTheAreaHasNoSounds) {
    json j = json::parse(test::fixture("drag_place.json"));
    // Looks the node up by name but the component by position: the third component of "Ball" has
    // to be its Interactable.
    for (auto& n : j["nodes"])
        if (n["name"] == "Ball") n["components"][2]["isLoopType"] = true;
    World w(j.dump());
    Node* ball = w.node("/Ball");
    w.frames(1);
    auto* it = ball->getComponent<Interactable>();
    // The source is checked for null first, because the lines below dereference it.
    ASSERT_TRUE(it->myAudioSource);
    EXPECT_TRUE(it->myAudioSource->loop);
    EXPECT_FLOAT_EQ(it->myAudioSource->volume, 0.5f);
    // Drops the ball on the box. An area's own sounds would come first, so the ball's clip is
    // heard because this area has none.
    w.drag(ball->position(), {4.3f, -1.4f, 0}, 4);  // the box has no sounds of its own
    w.frames(5);
    // An ASSERT, since back() on an empty list is undefined behaviour.
    ASSERT_FALSE(w.audio().played.empty());
    EXPECT_EQ(w.audio().played.back().clip, "pop.ogg");
    EXPECT_TRUE(w.audio().played.back().loop);
    EXPECT_TRUE(it->myAudioSource->isPlaying());
    // Picking it again stops its loop.
    w.touchDownAt(ball->position());
    w.frames(1);
    // Checked while the finger is still down: it is the pick that silences the loop, not the
    // release.
    EXPECT_FALSE(it->myAudioSource->isPlaying());
    w.touchUp();
    w.frames(5);
}

}  // namespace
}  // namespace playset
