// The saver as a child meets it: arrange a play scene, leave through the selection, come back
// (also after closing the game), and find it as it was; a first visit writes nothing; a damaged
// or short file leaves the scene as it was made, and says so.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "game/activities/StationProducts.h"
#include "game/characters/CharacterManager.h"
#include "game/characters/ClothAttacherObjects.h"
#include "game/characters/PairAttacher.h"
#include "game/input/CameraController.h"
#include "game/interaction/Interactable.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/StateSaverAndLoader.h"
#include "game/props/StateChangerObject.h"
#include "game/props/SwitcherObject.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellWorld.h"

namespace playset::test {
namespace {

using persistence::MyLevelData;

// Looks the saver up afresh on each call. A restart or a change of scene brings another saver, so
// a reference taken before it must not be used after; the tests that go on call saver() again.
StateSaverAndLoader& saver() {
    EXPECT_TRUE(StateSaverAndLoader::instance);
    return *StateSaverAndLoader::instance.get();
}

// Leaves a margin of 150 px at the sides and at least 120 px above and below on the 1200x800
// screen. Only the node's position is tested, not its picture, so a wide object near the margin
// may still stick out.
bool onScreen(ShellWorld& s, Node* n) {
    const Vec2 p = s.w->screenOf(n->position());
    return p.x > 150 && p.x < 1050 && p.y > 120 && p.y < 650;
}

// Pulls the view sideways with a swipe along the bottom of the screen.
void pan(ShellWorld& s) {
    s.w->touchDown({1000, 765});
    s.w->frames(1);
    for (int i = 1; i <= 10; ++i) {
        s.w->touchMove({1000.0f - 40.0f * static_cast<float>(i), 765});
        s.w->frames(1);
    }
    s.w->touchUp();
    s.w->seconds(0.5f);
}

// Carries the first toys the child can see a little way off, and pulls the view sideways.
void moveToysAndPan(ShellWorld& s) {
    int moved = 0;
    for (auto& o : saver().arrayOfObjectStateToSave) {
        // Skips what a finger could not carry: empty entries, inactive or locked objects and those
        // outside the middle of the view. If fewer than two are left the helper moves fewer
        // without complaint, and the caller has to check that something changed.
        if (!o || !o->node()->activeInHierarchy() || !o->isAllowToDrag || !onScreen(s, o->node())) continue;
        const Vec3 from = o->node()->position();
        // Carries towards the middle of the view, left when the toy is right of the camera and
        // right otherwise, so it does not leave the screen. With the camera at x 0 a toy at 3 goes
        // to 1.4.
        s.w->drag(from, from + Vec3(from.x > s.e().mainCamera()->node()->position().x ? -1.6f : 1.6f, 0.4f, 0.0f), 12);
        s.w->seconds(1.2f);
        if (++moved == 2) break;
    }
    pan(s);
}

// Opens the character bar and stands the child of bar point `point` where `to` says (given the
// bar point's node), holding it by the body as a child does.
void childFromBar(ShellWorld& s, int point, const std::function<Vec3(Node*)>& to) {
    s.press("/Canvas/BarButton");
    s.w->seconds(1.2f);
    // A bar point holds its character as child 0. The pointer is kept because the drag changes the
    // parent, after which this path no longer leads to the character.
    Node* kid = s.w->node("/Main Camera/Bar/Point" + std::to_string(point))->child(0);
    ASSERT_NE(kid, nullptr);
    // The grip is 0.8 above the character's origin. Adding it to both ends of the drag cancels
    // out, so the origin is carried exactly to where the callback says.
    const Vec3 grip(0, 0.8f, 0);
    s.w->drag(kid->position() + grip, to(kid) + grip, 12);
    s.w->seconds(1.2f);
}

// Carries what stands at `from` onto the node at `to`.
void carry(ShellWorld& s, const std::string& from, const std::string& to, float settle = 1.0f) {
    // Both positions are read before the drag starts. Afterwards the object may have a new parent,
    // and the path in `from` then finds nothing.
    s.w->drag(s.w->node(from)->position(), s.w->node(to)->position(), 12);
    s.w->seconds(settle);
}

void tapIfSeen(ShellWorld& s, const std::string& path, int times = 1) {
    Node* n = s.e().nodeAtPath(path);
    // nodeAtPath may give null, and a missing or unseen node is passed over in silence. An
    // arrangement must not rely on these taps alone to change the scene.
    if (!n || !onScreen(s, n)) return;
    for (int i = 0; i < times; ++i) {
        s.tapAt(n->position());
        s.w->seconds(0.3f);
    }
}

// One scene of the round trip. The name serves as scene name and as save file name, and the index
// both opens the scene and picks its card in the selection, so the two must belong together.
struct PlayScene {
    const char* name;
    int index;
    std::function<void(ShellWorld&)> arrange;
};

std::ostream& operator<<(std::ostream& o, const PlayScene& p) { return o << p.name; }

const PlayScene kScenes[] = {
    {"Factory", 2, [](ShellWorld& s) { moveToysAndPan(s); }},
    {"Sandbox", 3, [](ShellWorld& s) { moveToysAndPan(s); }},
    {"DressUp", 4,
     [](ShellWorld& s) {
         // Open the bar and stand a child on the floor, then on with the toys.
         s.press("/Canvas/BarButton");
         s.w->seconds(1.2f);
         s.w->drag({-3.3f, -6.3f, 0}, {0.5f, -2.8f, 0}, 30);
         s.w->seconds(1.2f);
         moveToysAndPan(s);
     }},
    {"House", 5,
     [](ShellWorld& s) {
         tapIfSeen(s, "/Lamp");
         tapIfSeen(s, "/Stove");
         tapIfSeen(s, "/Radio", 2);
         tapIfSeen(s, "/Picture", 3);
         tapIfSeen(s, "/FruitBowl");
         s.w->seconds(1.0f);
         s.tapAt({-15.6f, -1.6f, 0});  // the fridge opens
         s.w->seconds(1.2f);
         moveToysAndPan(s);
     }},
    {"Farm", 6,
     [](ShellWorld& s) {
         // An egg from the basket, then the first bags and tools the child can see carried off.
         s.tapAt(s.w->node("/EggBasket")->position());
         s.w->seconds(1.0f);
         moveToysAndPan(s);
     }},
    {"Playground", 8,
     [](ShellWorld& s) {
         // A child out onto the grass, a pencil and the pen carried off.
         childFromBar(s, 0, [](Node* kid) { return Vec3(kid->position().x + 2.0f, -3.4f, 0.0f); });
         moveToysAndPan(s);
     }},
    {"Shop", 9,
     [](ShellWorld& s) {
         // A child through the gate, the apple weighed, the milk scanned, the bread turned.
         childFromBar(s, 2, [&s](Node*) { return s.w->node("/Gate/Spot0")->position(); });
         carry(s, "/ShelfMiddle/Spot0/Apple", "/Scale/Spot0");
         carry(s, "/ShelfMiddle/Spot1/Milk", "/Scanner/Spot0");
         carry(s, "/ShelfBottom/Spot0/Bread", "/Turntable/Spot0");
         pan(s);
     }},
};

// Positions, scale and camera may differ by 0.002; flags, names and lists must match exactly.
// arrayOfPositionsZ and arrayOfBaseSortingOrder are not compared, so a difference in them goes
// unseen here.
void expectSameArrangement(const MyLevelData& want, const MyLevelData& got) {
    ASSERT_EQ(want.arrayOfPositionsX.size(), got.arrayOfPositionsX.size());
    for (std::size_t i = 0; i < want.arrayOfPositionsX.size(); ++i) {
        EXPECT_NEAR(want.arrayOfPositionsX[i], got.arrayOfPositionsX[i], 2e-3f) << "object " << i;
        EXPECT_NEAR(want.arrayOfPositionsY[i], got.arrayOfPositionsY[i], 2e-3f) << "object " << i;
        EXPECT_NEAR(want.arrayOfLocalScaleX[i], got.arrayOfLocalScaleX[i], 2e-3f) << "object " << i;
        EXPECT_EQ(want.arrayOfIsAllowToDrag[i], got.arrayOfIsAllowToDrag[i]) << "object " << i;
        EXPECT_EQ(want.arrayOfActiveStatus[i], got.arrayOfActiveStatus[i]) << "object " << i;
        EXPECT_EQ(want.arrayOfSortingLayerName[i], got.arrayOfSortingLayerName[i]) << "object " << i;
    }
    EXPECT_EQ(want.arrayOfStructure, got.arrayOfStructure);
    EXPECT_EQ(want.arrayOfGeneratorObjectUsed, got.arrayOfGeneratorObjectUsed);
    EXPECT_EQ(want.arrayOfSwitcherObjectsUsed, got.arrayOfSwitcherObjectsUsed);
    EXPECT_EQ(want.arrayOfStateChangerObjectsUsed, got.arrayOfStateChangerObjectsUsed);
    EXPECT_NEAR(want.CameraX, got.CameraX, 2e-3f);
    EXPECT_EQ(want.arrayOfOutfits, got.arrayOfOutfits);
}

// Where each tracked object is in the world and what holds it: the record alone cannot show an
// object that came back at the right local place under the wrong parent.
struct Placement {
    std::string parent;
    Vec3 world;
};

// Listed in the order of the tracked objects, so two snapshots of the same scene can be compared
// index by index even when the saver and its nodes have been replaced in between.
std::vector<Placement> placements() {
    std::vector<Placement> out;
    for (auto& o : saver().arrayOfObjectStateToSave) {
        Node* n = o->node();
        out.push_back({n->parent() ? n->parent()->path() : "", n->position()});
    }
    return out;
}

void expectSamePlacements(const std::vector<Placement>& want, const std::vector<Placement>& got) {
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const std::string what = saver().arrayOfObjectStateToSave[i]->node()->name;
        EXPECT_EQ(want[i].parent, got[i].parent) << what;
        EXPECT_NEAR(want[i].world.x, got[i].world.x, 2e-3f) << what;
        EXPECT_NEAR(want[i].world.y, got[i].world.y, 2e-3f) << what;
    }
}

class SaveAndReturn : public ::testing::TestWithParam<PlayScene> {};

// The order matters: capture the authored scene, play, press (which writes the file), snapshot the
// placements, then return twice, once through the selection and once after a restart. Both returns
// are compared with the same file contents and the same snapshot, so drift in the second would
// show as well.
TEST_P(SaveAndReturn, TheSceneIsAsTheChildLeftItThroughTheSelectionAndAfterReopening) {
    const PlayScene& p = GetParam();
    ShellWorld s(std::string("return_") + p.name);
    s.open(p.index);
    s.w->seconds(1.5f);
    const MyLevelData authored = saver().capture();
    EXPECT_FALSE(std::filesystem::exists(s.saveFile(p.name))) << "a first visit writes nothing";

    p.arrange(s);
    s.press("/Canvas/ToScenes");
    ASSERT_TRUE(std::filesystem::exists(s.saveFile(p.name)));
    // Read back from disk and not from saver().capture(), so the comparison covers the writing and
    // reading of the file too.
    auto saved = persistence::readLevelFile(s.saveFile(p.name));
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_NE(saved.value(), authored) << "the child's play changed nothing";
    s.w->seconds(1.2f);  // the bar has closed; the scene is about to go
    // Taken late, when the bar and the last moves have come to rest, but before the 1.5 s delay
    // after the press is over, while these nodes still exist.
    const std::vector<Placement> left = placements();

    s.w->seconds(4.7f);  // the rest of the way through the loading screen
    ASSERT_EQ(s.scene(), "1.SelectionScene");
    s.press("/Canvas/Card" + std::to_string(p.index));
    s.throughLoading();
    ASSERT_EQ(s.scene(), p.name);
    s.w->seconds(2.5f);  // the restore, then the characters' second settling
    expectSameArrangement(saved.value(), saver().capture());
    expectSamePlacements(left, placements());
    EXPECT_FALSE(CameraController::stop) << "the restore's taps leave the pan free";

    // Closed and opened again: the same.
    s.restart();
    s.open(p.index);
    s.w->seconds(2.5f);
    expectSameArrangement(saved.value(), saver().capture());
    expectSamePlacements(left, placements());
}

INSTANTIATE_TEST_SUITE_P(PlayScenes, SaveAndReturn, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------------------------

struct BadFile {
    const char* name;
    // Gets the path and a copy of a valid record whose positions and camera were shifted, so a row
    // only has to spoil the one thing it is about.
    std::function<void(const std::filesystem::path&, MyLevelData)> write;
    const char* logged;
};
std::ostream& operator<<(std::ostream& o, const BadFile& b) { return o << b.name; }

// Makes the folder first, for a game that has not saved yet may have none. A failed ASSERT here
// ends only this helper; the calling test runs on.
void writeRecord(const std::filesystem::path& file, const MyLevelData& d) {
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(persistence::writeLevelFile(file, d));
}

const BadFile kBadFiles[] = {
    {"NotARecord",
     [](const std::filesystem::path& f, MyLevelData) {
         std::filesystem::create_directories(f.parent_path());
         std::ofstream(f, std::ios::binary) << "this is no save file";
     },
     "cannot be read"},
    {"ShortArrays",
     [](const std::filesystem::path& f, MyLevelData d) {
         // Only x and y lose an entry, so the arrays of one record no longer agree in length.
         // Cutting all the per-object arrays together is accepted, as the test of the older file
         // shows.
         for (auto* v : {&d.arrayOfPositionsX, &d.arrayOfPositionsY}) v->pop_back();
         writeRecord(f, d);
     },
     "does not fit"},
    {"MoreObjectsThanTheScene",
     [](const std::filesystem::path& f, MyLevelData d) {
         // The per-object arrays grow by one together and still agree with each other; only the
         // comparison with the scene's own list can tell that the record is too long.
         d.arrayOfPositionsX.push_back(1.0f);
         d.arrayOfPositionsY.push_back(1.0f);
         d.arrayOfPositionsZ.push_back(0.0f);
         d.arrayOfLocalScaleX.push_back(1.0f);
         d.arrayOfBaseSortingOrder.push_back(0);
         d.arrayOfSortingLayerName.push_back(std::string("Default"));
         d.arrayOfIsAllowToDrag.push_back(true);
         d.arrayOfActiveStatus.push_back(true);
         writeRecord(f, d);
     },
     "does not fit"},
    {"HierarchyPastTheList",
     [](const std::filesystem::path& f, MyLevelData d) {
         ASSERT_FALSE(d.arrayOfStructure.empty());
         // With 10 entries the last would name parent 15, while valid indices end at 9. Used
         // unchecked, it would read past the hierarchy list.
         d.arrayOfStructure.back().parentIndex = static_cast<int>(d.arrayOfStructure.size()) + 5;
         writeRecord(f, d);
     },
     "does not fit"},
    {"PositionNotANumber",
     [](const std::filesystem::path& f, MyLevelData d) {
         // NaN spreads through every position computed from it, so it has to be caught while
         // checking, before an object is moved.
         d.arrayOfPositionsX[0] = std::nanf("");
         writeRecord(f, d);
     },
     "not a number"},
};

class DamagedSave : public ::testing::TestWithParam<BadFile> {};

// Each x moves by 1 and the camera by 2 before the record is spoiled. A loader that applied part
// of it before finding the damage would leave one of these shifts behind, so equality with the
// authored capture shows an all-or-nothing refusal.
TEST_P(DamagedSave, LeavesTheSceneAsItWasMadeAndSaysWhy) {
    ShellWorld s(std::string("bad_") + GetParam().name);
    s.open(3);
    s.w->seconds(2.5f);
    const MyLevelData authored = saver().capture();
    MyLevelData moved = authored;
    for (auto& x : moved.arrayOfPositionsX) x += 1.0f;  // whatever of it were applied would show
    moved.CameraX += 2.0f;
    GetParam().write(s.saveFile("Sandbox"), moved);

    s.restart();
    s.open(3);
    s.w->seconds(2.5f);
    expectSameArrangement(authored, saver().capture());
    EXPECT_TRUE(s.e().log().contains(GetParam().logged)) << "no log line saying what is wrong";
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedSave, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// A shorter record is welcome if its arrays agree: the entries are matched by index from the
// front, and the rest keep their authored state. This holds only while new nodes and objects are
// added at the end of the saver's lists; one inserted in the middle would shift old files onto the
// wrong objects.
TEST(StateSaver, AFileSavedBeforeTheScenesListsGrewStillRestores) {
    ShellWorld s("shorter_hierarchy");
    s.open(3);
    s.w->seconds(2.5f);
    const MyLevelData authored = saver().capture();
    MyLevelData older = authored;
    for (auto& x : older.arrayOfPositionsX) x += 1.0f;
    older.CameraX += 2.0f;
    // The hierarchy list held three nodes fewer and the scene tracked one object fewer when this
    // file was written.
    older.arrayOfStructure.resize(older.arrayOfStructure.size() - 3);
    // The per-object arrays have to lose an entry together; leaving one longer would make the
    // record inconsistent, which is refused as in ShortArrays.
    for (auto* v : {&older.arrayOfPositionsX, &older.arrayOfPositionsY, &older.arrayOfPositionsZ,
                    &older.arrayOfLocalScaleX})
        v->pop_back();
    older.arrayOfBaseSortingOrder.pop_back();
    older.arrayOfSortingLayerName.pop_back();
    older.arrayOfIsAllowToDrag.pop_back();
    older.arrayOfActiveStatus.pop_back();
    writeRecord(s.saveFile("Sandbox"), older);

    s.restart();
    s.open(3);
    s.w->seconds(2.5f);
    const MyLevelData now = saver().capture();
    const std::size_t kept = older.arrayOfPositionsX.size();
    ASSERT_EQ(now.arrayOfPositionsX.size(), kept + 1);
    for (std::size_t i = 0; i < kept; ++i)
        EXPECT_NEAR(now.arrayOfPositionsX[i], older.arrayOfPositionsX[i], 2e-3f) << "object " << i;
    EXPECT_NEAR(now.arrayOfPositionsX[kept], authored.arrayOfPositionsX[kept], 2e-3f)
        << "the object tracked since stays as the scene makes it";
    EXPECT_NEAR(now.CameraX, older.CameraX, 2e-3f);
    EXPECT_FALSE(s.e().log().contains("does not fit"));

    // One entry more than the list has is a file of some other scene's list: refused whole.
    MyLevelData longer = saver().capture();
    // Too short is accepted, too long is not: an extra entry has no node to belong to. The shift
    // of x that follows shows that nothing else of such a file is used either.
    longer.arrayOfStructure.push_back(longer.arrayOfStructure.back());
    for (auto& x : longer.arrayOfPositionsX) x += 1.0f;
    writeRecord(s.saveFile("Sandbox"), longer);
    s.restart();
    s.open(3);
    s.w->seconds(2.5f);
    EXPECT_TRUE(s.e().log().contains("does not fit"));
    expectSameArrangement(authored, saver().capture());
}

// The child shown in the frame is put there by the scene at each visit and is not restored from
// the file. After the return there must be exactly one in the frame, and no active character at
// the root that the saver does not track.
TEST(StateSaver, TheDressUpRoomsPhotoFrameIsFilledAfreshAndNoChildIsLeftInTheRoom) {
    ShellWorld s("photo_frame");
    s.open(4);
    s.w->seconds(1.5f);
    s.press("/Canvas/BarButton");
    s.w->seconds(1.2f);
    s.w->drag({-3.3f, -6.3f, 0}, {0.5f, -2.8f, 0}, 30);
    s.w->seconds(1.2f);
    auto tracked = [&](Node* n) {
        for (auto& o : saver().arrayOfObjectStateToSave)
            if (o && o->node() == n) return true;
        return false;
    };
    // Looks at root nodes only: a character under the bar, a seat or the frame has its place,
    // while one at the root that is active and untracked is a leftover.
    auto loose = [&] {
        // Characters standing in the room that the saver does not keep: none may be there.
        std::vector<std::string> out;
        for (Node* root : s.e().roots())
            if (root->activeInHierarchy() && root->getComponent<CharacterManager>() && !tracked(root))
                out.push_back(root->path());
        return out;
    };
    Node* spot = s.w->node("/PhotoFrame/Spot");
    ASSERT_EQ(spot->childCount(), 1u) << "the frame shows a child";

    s.press("/Canvas/ToScenes");
    s.throughLoading();
    s.press("/Canvas/Card4");
    s.throughLoading();
    s.w->seconds(2.5f);
    spot = s.w->node("/PhotoFrame/Spot");
    EXPECT_EQ(spot->childCount(), 1u) << "the frame shows a child again";
    EXPECT_EQ(loose(), std::vector<std::string>{});
}

// ------------------------------------------------------------------------------------------------

TEST(SceneSelection, LeavingItWritesNothingAndTheLaterOfTwoQuickPressesWins) {
    ShellWorld s("selection");
    s.open(1);
    s.press("/Canvas/Card2");
    s.w->seconds(0.5f);
    s.press("/Canvas/Card3");
    EXPECT_EQ(GameManager::Instance().sceneNumber, 3);
    // 1.6 s after the first press and 1.1 s after the second. With a delay of 1.5 s only the first
    // can have run out, yet the scene that opens in the end is the one the second press stored.
    s.w->seconds(1.1f);
    EXPECT_EQ(s.e().activeSceneIndex(), 7) << "the first press's delay opens the loading screen";
    s.w->seconds(4.6f);
    EXPECT_EQ(s.scene(), "Sandbox");
    EXPECT_FALSE(std::filesystem::exists(s.saveFile("1.SelectionScene")));
    EXPECT_TRUE(!std::filesystem::exists(s.dir / "data") || std::filesystem::is_empty(s.dir / "data"));
}

TEST(SceneSelection, TheFarmCardOpensTheFarmThroughTheLoadingScreen) {
    ShellWorld s("farm_card");
    s.open(1);
    auto* farm = s.w->node("/Canvas/Card6")->getComponent<Button>();
    EXPECT_TRUE(farm->interactable) << "the farm is in the build";
    s.press("/Canvas/Card6");
    s.throughLoading();
    EXPECT_EQ(s.scene(), "Farm");
}

std::string bytesOf(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Guards the gap between a scene's start and its restore. In that gap the scene still looks as
// authored, and saving on the way out would replace the child's arrangement with it, so the press
// must leave without writing.
TEST(StateSaver, LeavingBeforeTheRestoreKeepsTheFileAsTheChildLeftIt) {
    ShellWorld s("early_leave");
    s.open(3);
    s.w->seconds(1.5f);
    s.w->drag(s.w->node("/Shelf/Spot0/StarBlock")->position(), {0.0f, -2.0f, 0.0f}, 12);
    s.w->seconds(1.0f);
    s.press("/Canvas/ToScenes");
    const std::string kept = bytesOf(s.saveFile("Sandbox"));
    s.throughLoading();
    s.press("/Canvas/Card3");
    s.throughLoading();
    ASSERT_EQ(s.scene(), "Sandbox");
    // Straight back out, before the restore has put anything back: the authored scene must not
    // be written over what the child made.
    s.press("/Canvas/ToScenes");
    EXPECT_TRUE(s.e().log().contains("the save file is kept as it is"));
    EXPECT_EQ(bytesOf(s.saveFile("Sandbox")), kept);
}

// The record is made by hand from a capture, so the test reaches stored states without tapping
// through them and sees only what the restore does.
TEST(StateSaver, ARestoredSwitcherAndStateChangerShowTheirStoredLooks) {
    ShellWorld s("props");
    s.open(5);
    s.w->seconds(1.5f);
    auto& sv = saver();
    ASSERT_EQ(sv.arrayOfSwitcherObjects.size(), 3u);
    ASSERT_EQ(sv.arrayOfStateChangerObjects.size(), 3u);
    MyLevelData d = sv.capture();
    d.arrayOfSwitcherObjectsUsed = {true, false, true};  // the second switcher was left on
    d.arrayOfStateChangerObjectsUsed = {0, 3, 0};
    d.arrayOfPositionsZ.assign(d.arrayOfPositionsZ.size(), 7.0f);  // written, never read back
    writeRecord(s.saveFile("House"), d);

    s.restart();
    s.open(5);
    s.w->seconds(1.2f);
    auto& again = saver();
    // For a switcher true is the untouched state and false the switched one, the reverse of what
    // the name touchCount suggests. A state changer keeps a real count.
    EXPECT_TRUE(again.arrayOfSwitcherObjects[0]->touchCount);
    EXPECT_FALSE(again.arrayOfSwitcherObjects[1]->touchCount) << "tapped once: on";
    for (auto& n : again.arrayOfSwitcherObjects[1]->arrayOfToTurnOn)
        if (n) {
            EXPECT_TRUE(n->activeSelf());
        }
    EXPECT_EQ(again.arrayOfStateChangerObjects[0]->touchCount, 0);
    EXPECT_EQ(again.arrayOfStateChangerObjects[1]->touchCount, 3);
    for (auto& o : again.arrayOfObjectStateToSave) {
        EXPECT_EQ(o->node()->localPosition().z, 0.0f);
        EXPECT_EQ(o->node()->localScale().y, o->node()->localScale().x);
    }
    EXPECT_FALSE(CameraController::stop);
}

// The save is taken at a moment when the cheese has left its shelf and hangs at the root. The
// record must describe where it belongs, not where it happens to be, or it would return in the
// middle of its fall.
TEST(StateSaver, AGoodLeftFallingThroughTheTrapdoorIsBackOnItsShelfWhenTheChildReturns) {
    ShellWorld s("trapdoor_leave");
    s.open(9);
    s.w->seconds(1.5f);
    carry(s, "/ShelfBottom/Spot1/Cheese", "/Trapdoor/Spot0", 0.8f);
    Node* cheese = s.w->node("/Cheese");
    ASSERT_NE(cheese, nullptr) << "it fell out of the shelf to the scene's root";
    s.press("/Canvas/ToScenes");  // while it is still on its way into the bin
    s.throughLoading();
    s.press("/Canvas/Card9");
    s.throughLoading();
    ASSERT_EQ(s.scene(), "Shop");
    s.w->seconds(2.5f);
    Node* back = s.w->node("/ShelfBottom/Spot1/Cheese");
    ASSERT_NE(back, nullptr) << "restored onto its shelf, not into the bin";
    // The drag flag is part of the record, so a false stored during the fall would leave the
    // cheese stuck on its shelf.
    EXPECT_TRUE(back->getComponent<Interactable>()->isAllowToDrag);
    carry(s, "/ShelfBottom/Spot1/Cheese", "/Scale/Spot0", 0.5f);
    EXPECT_NE(s.w->node("/Scale/Spot0/Cheese"), nullptr) << "and the child can carry it again";
}

// ------------------------------------------------------------------------------------------------
// Outfits: what the children wear and what the clothes show

// What a child wears, as numbers and as the variants that show.
struct Worn {
    int dress = -1, shoes = -1, gloves = -1;
    std::vector<bool> showing;  // dress, shoe and glove nodes in list order: active or not
    friend bool operator==(const Worn&, const Worn&) = default;
};
std::ostream& operator<<(std::ostream& o, const Worn& w) {
    o << "dress " << w.dress << ", shoes " << w.shoes << ", gloves " << w.gloves << ", showing ";
    for (bool b : w.showing) o << (b ? '1' : '0');
    return o;
}

// Copies numbers and flags out of the character, so the result stays valid after the scene is
// gone. A null node gives the default Worn; two missing children would compare equal, so a test
// also has to check real values.
Worn wornBy(Node* kid) {
    Worn w;
    auto* c = kid ? kid->getComponent<CharacterManager>() : nullptr;
    if (!c) return w;
    w.dress = c->currentDressNumber;
    w.shoes = c->currentShoeNumber;
    w.gloves = c->currentGloveNumber;
    // The order of the lists fixes what each position in showing means. A null entry is recorded
    // as not showing instead of being left out, which would move the flags after it.
    for (auto* list : {&c->arrayOfDress, &c->arrayOfShoes1, &c->arrayOfShoes2, &c->arrayOfGlove1, &c->arrayOfGlove2})
        for (auto& n : *list) w.showing.push_back(n && n->activeSelf());
    return w;
}

// The variant a piece of clothing holds and the pictures it shows.
struct Shown {
    int holding = -1;
    std::vector<std::string> pictures;
    friend bool operator==(const Shown&, const Shown&) = default;
};
std::ostream& operator<<(std::ostream& o, const Shown& s) {
    o << "holding " << s.holding << ":";
    for (const auto& p : s.pictures) o << " " << p;
    return o;
}

// Works for both kinds of clothing: a dress is read through ClothAttacherObjects and a pair
// through PairAttacher. Should an item carry both, the pair's number wins, as it is read last.
Shown shownBy(Node* item) {
    Shown s;
    if (!item) return s;
    if (auto* dress = item->getComponent<ClothAttacherObjects>()) s.holding = dress->currentIndexHolding;
    if (auto* pair = item->getComponent<PairAttacher>()) s.holding = pair->currentIndexHolding;
    for (auto* r : item->getComponentsInChildren<SpriteRenderer>(true)) s.pictures.push_back(r->sprite ? r->sprite->path : "");
    return s;
}

// A node by name anywhere in the scene, inactive ones (a child in the closed bar) included.
Node* named(ShellWorld& s, const std::string& name) {
    Node* found = nullptr;
    for (Node* r : s.e().roots())
        r->walk([&](Node* n) { if (!found && n->name == name) found = n; });
    return found;
}

const char* const kClothes[] = {"DressMint", "GlovesSun", "ShoesSky"};

struct DressUpLook {
    Worn sam;
    std::vector<Shown> clothes;
    friend bool operator==(const DressUpLook&, const DressUpLook&) = default;
};

DressUpLook dressUpLook(ShellWorld& s) {
    DressUpLook l;
    l.sam = wornBy(named(s, "Sam"));
    for (const char* name : kClothes) l.clothes.push_back(shownBy(named(s, name)));
    return l;
}

void expectLook(const DressUpLook& want, const DressUpLook& got, const char* when) {
    EXPECT_EQ(want.sam, got.sam) << when;
    for (std::size_t i = 0; i < want.clothes.size(); ++i) EXPECT_EQ(want.clothes[i], got.clothes[i]) << kClothes[i] << " " << when;
}

// As a child plays the dress-up room: Sam out of the bar and onto the bench, the view pulled to
// the shelves, and a dress, gloves and shoes dropped on her (her own fall to the floor).
void dressSam(ShellWorld& s) {
    // The steps depend on each other: the bar must be open before Sam can be dragged from it, she
    // must be seated before clothes aim at the bench, and the view must be pulled before the
    // shelves are in reach. The ends of the drags are world positions, so the pull does not change
    // where she is.
    s.press("/Canvas/BarButton");
    s.w->seconds(1.2f);
    s.w->drag({-3.3f, -6.3f, 0}, {0.5f, -2.8f, 0}, 36);
    s.w->seconds(1.0f);
    s.w->drag({0.5f, -2.8f, 0}, {-0.9f, -0.6f, 0}, 36);
    s.w->seconds(1.0f);
    ASSERT_NE(s.e().nodeAtPath("/Bench/Seat1/Sam"), nullptr) << "Sam sits on the bench";
    s.w->drag({2, 2, 0}, {6, 2, 0}, 24);
    s.w->seconds(0.3f);
    s.w->drag(s.w->node("/ShelfDresses/Spot0/DressMint")->position(), {-1, -0.4f, 0}, 36);
    s.w->seconds(1.0f);
    s.w->drag(s.w->node("/ShelfDresses/Spot3/GlovesSun")->position(), {-1, -0.4f, 0}, 36);
    s.w->seconds(1.0f);
    s.w->drag(s.w->node("/ShoesSky")->position(), {-1, -0.7f, 0}, 36);
    s.w->seconds(1.0f);
}

TEST(Outfits, ADressedChildAndTheClothesSheTookOffAreAsTheChildLeftThem) {
    ShellWorld s("outfits");
    s.open(4);
    s.w->seconds(1.5f);
    const DressUpLook authored = dressUpLook(s);
    dressSam(s);
    const DressUpLook dressed = dressUpLook(s);
    // Dropping a piece of clothing on a character is a swap. Sam comes in dress 3 and now wears 1,
    // and DressMint holds 3; the gloves trade in the same way.
    ASSERT_EQ(dressed.sam.dress, 1);
    ASSERT_EQ(dressed.sam.gloves, 2);
    ASSERT_EQ(dressed.sam.shoes, 1);
    ASSERT_EQ(dressed.clothes[0], (Shown{3, {"dressup/dress_3_folded.svg"}})) << "her own dress, folded";
    ASSERT_NE(dressed.clothes[1], authored.clothes[1]);
    ASSERT_NE(dressed.clothes[2], authored.clothes[2]);

    s.press("/Canvas/ToScenes");
    s.throughLoading();
    ASSERT_EQ(s.scene(), "1.SelectionScene");
    s.press("/Canvas/Card4");
    s.throughLoading();
    ASSERT_EQ(s.scene(), "DressUp");
    s.w->seconds(2.5f);
    expectLook(dressed, dressUpLook(s), "after coming back");
    EXPECT_NE(s.e().nodeAtPath("/Bench/Seat1/Sam"), nullptr);

    s.restart();
    s.open(4);
    s.w->seconds(2.5f);
    expectLook(dressed, dressUpLook(s), "after closing and reopening the game");

    // And the swap goes on from there: her gloves back onto the pair, the pair's back onto her.
    Node* gloves = s.w->node("/GlovesSun");
    s.w->drag(gloves->position(), {-1, -0.4f, 0}, 36);
    s.w->seconds(1.0f);
    // Before the drop the pair held the gloves Sam came with, so swapping once more gives her
    // those back and the pair its own. It works only if the restore set currentIndexHolding and
    // not just the pictures.
    EXPECT_EQ(wornBy(named(s, "Sam")).gloves, dressed.clothes[1].holding);
    EXPECT_EQ(shownBy(gloves), authored.clothes[1]) << "the pair shows the gloves it came with again";
}

TEST(Outfits, AFileWithoutOutfitsRestoresEverythingElseAndTheAuthoredLooks) {
    // What the game wrote before outfits were kept: the same record with no arrayOfOutfits.
    ShellWorld s("outfits_old_file");
    s.open(4);
    s.w->seconds(1.5f);
    const DressUpLook authored = dressUpLook(s);
    dressSam(s);
    s.press("/Canvas/ToScenes");
    auto saved = persistence::readLevelFile(s.saveFile("DressUp"));
    ASSERT_TRUE(saved) << saved.error().message;
    ASSERT_TRUE(saved.value().arrayOfOutfits);
    MyLevelData old = saved.value();
    old.arrayOfOutfits.reset();
    writeRecord(s.saveFile("DressUp"), old);

    s.restart();
    s.open(4);
    s.w->seconds(2.5f);
    MyLevelData now = saver().capture();
    EXPECT_NE(s.e().nodeAtPath("/Bench/Seat1/Sam"), nullptr) << "where she was left";
    expectLook(authored, dressUpLook(s), "from a file without outfits");
    EXPECT_FALSE(s.e().log().contains("does not fit"));
    now.arrayOfOutfits.reset();
    expectSameArrangement(old, now);
}

struct BadOutfits {
    const char* name;
    std::function<void(std::vector<std::int32_t>&)> spoil;
    const char* logged;
};
std::ostream& operator<<(std::ostream& o, const BadOutfits& b) { return o << b.name; }

// Positions in the dress-up room's list of tracked objects.
constexpr std::size_t kSam = 3, kDressMint = 8, kGlovesSun = 10, kBunny = 17;

// Each tracked object has three numbers, starting at 3 times its position in the list. For a
// character the first is the dress and the second the shoes; kSam is 3, so they are o[9] and
// o[10]. For a dress the second says folded or unfolded, and for a pair the first is the number it
// holds. OneObjectTooMany adds a whole triple, so the length is still a multiple of three and only
// the count of objects gives it away.
const BadOutfits kBadOutfits[] = {
    {"OneNumberShort", [](std::vector<std::int32_t>& o) { o.pop_back(); }, "arrayOfOutfits has"},
    {"OneObjectTooMany", [](std::vector<std::int32_t>& o) { o.insert(o.end(), {-1, -1, -1}); }, "arrayOfOutfits has"},
    {"DressPastTheChildsDresses", [](std::vector<std::int32_t>& o) { o[3 * kSam] = 99; }, "dress 99 is not one of"},
    {"ShoesBelowMinusOne", [](std::vector<std::int32_t>& o) { o[3 * kSam + 1] = -2; }, "shoes -2 is not one of"},
    {"PairPastItsPictures", [](std::vector<std::int32_t>& o) { o[3 * kGlovesSun] = 4; }, "pair 4 is not one of"},
    {"DressPictureNeitherFoldedNorUnfolded", [](std::vector<std::int32_t>& o) { o[3 * kDressMint + 1] = 2; },
     "neither folded"},
    {"AnOutfitOnTheBunny", [](std::vector<std::int32_t>& o) { o[3 * kBunny] = 0; }, "wears and shows nothing"},
};

class DamagedOutfits : public ::testing::TestWithParam<BadOutfits> {};

TEST_P(DamagedOutfits, AreRefusedWholeAndTheRoomStaysAsItWasMade) {
    ShellWorld s(std::string("bad_outfits_") + GetParam().name);
    s.open(4);
    s.w->seconds(2.5f);
    // The positions above are fixed numbers. This catches a room list that was reordered, in which
    // case the rows would spoil the wrong object.
    ASSERT_EQ(saver().arrayOfObjectStateToSave[kBunny]->node()->name, "Bunny");
    const MyLevelData authored = saver().capture();
    const DressUpLook look = dressUpLook(s);
    ASSERT_TRUE(authored.arrayOfOutfits);
    MyLevelData spoiled = authored;
    for (auto& x : spoiled.arrayOfPositionsX) x += 1.0f;  // whatever of it were applied would show
    auto& o = *spoiled.arrayOfOutfits;
    // Moves to another valid dress, 3 going round to 0, so this change alone would be accepted. It
    // comes before spoil, which may overwrite the same entry, as with dress 99.
    o[3 * kSam] = (o[3 * kSam] + 1) % 4;  // and so would a dress
    GetParam().spoil(o);
    writeRecord(s.saveFile("DressUp"), spoiled);

    s.restart();
    s.open(4);
    s.w->seconds(2.5f);
    expectSameArrangement(authored, saver().capture());
    expectLook(look, dressUpLook(s), GetParam().name);
    EXPECT_TRUE(s.e().log().contains("does not fit")) << "no log line saying the file is refused";
    EXPECT_TRUE(s.e().log().contains(GetParam().logged)) << "no log line saying what is wrong";
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedOutfits, ::testing::ValuesIn(kBadOutfits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Outfits, ADressHungUpUnfoldedComesBackUnfolded) {
    // As the game writes it after a child hung the house's dress on the towel rail, which
    // shows it unfolded.
    ShellWorld s("outfits_unfolded");
    s.open(5);
    s.w->seconds(2.5f);
    auto& sv = saver();
    MyLevelData d = sv.capture();
    ASSERT_TRUE(d.arrayOfOutfits) << "the house's dress keeps what it shows";
    std::size_t dress = 0;
    while (dress < sv.arrayOfObjectStateToSave.size() && sv.arrayOfObjectStateToSave[dress]->node()->name != "Dress") ++dress;
    ASSERT_LT(dress, sv.arrayOfObjectStateToSave.size());
    // Position in the hierarchy list, the one arrayOfStructure and parentIndex count in. It is a
    // different list from the tracked objects, and mixing the two indices would edit some other
    // node.
    auto indexOf = [&](const std::string& path) {
        for (std::size_t k = 0; k < sv.arrayOfAllObjects.size(); ++k)
            if (sv.arrayOfAllObjects[k]->path() == path) return static_cast<int>(k);
        return -1;
    };
    const int node = indexOf(sv.arrayOfObjectStateToSave[dress]->node()->path()), hook = indexOf("/TowelRail/Hook0");
    ASSERT_GE(node, 0);
    ASSERT_GE(hook, 0);
    d.arrayOfStructure[static_cast<std::size_t>(node)].parentIndex = hook;
    // Positions are local to the parent, so 0, 0 puts the dress right on the hook.
    d.arrayOfPositionsX[dress] = d.arrayOfPositionsY[dress] = 0.0f;
    (*d.arrayOfOutfits)[3 * dress + 1] = 1;
    // The outfit entry just changed is the second of the dress's three, where 1 means unfolded.
    writeRecord(s.saveFile("House"), d);

    s.restart();
    s.open(5);
    s.w->seconds(2.5f);
    Node* hung = s.e().nodeAtPath("/TowelRail/Hook0/Dress");
    ASSERT_NE(hung, nullptr);
    EXPECT_EQ(shownBy(hung), (Shown{2, {"dressup/dress_2.svg"}}));
    EXPECT_EQ(saver().capture().arrayOfOutfits, d.arrayOfOutfits);
}

// ------------------------------------------------------------------------------------------------
// Leaving: from the press on the selection button the scene takes no more touches

TEST(Leaving, WhatTheChildDoesAfterTheSelectionPressChangesNothing) {
    ShellWorld s("leaving");
    s.open(5);
    s.w->seconds(1.5f);
    SwitcherObject* lamp = nullptr;
    for (auto& sw : saver().arrayOfSwitcherObjects)
        if (sw && onScreen(s, sw->node())) lamp = sw.get();
    ASSERT_NE(lamp, nullptr);
    Interactable* toy = nullptr;
    for (auto& o : saver().arrayOfObjectStateToSave)
        if (o && o->node()->activeInHierarchy() && o->isAllowToDrag && onScreen(s, o->node()) && !toy) toy = o.get();
    ASSERT_NE(toy, nullptr);

    // Before the press a toy carries and a switcher switches, as ever.
    const Vec3 from = toy->node()->position();
    s.w->drag(from, from + Vec3(1.6f, 0.4f, 0), 12);
    s.w->seconds(1.2f);
    const Vec3 left = toy->node()->position();
    // Shows that the toy and, below, the lamp do answer to touches. Otherwise their standing still
    // after the press would prove nothing.
    ASSERT_GT(glm::distance(from, left), 0.5f);
    const bool lampWas = lamp->touchCount;
    s.tapAt(lamp->node()->position());
    s.w->seconds(0.3f);
    ASSERT_NE(lamp->touchCount, lampWas);

    s.press("/Canvas/ToScenes");
    const MyLevelData saved = persistence::readLevelFile(s.saveFile("House")).value();
    const float cameraX = s.e().mainCamera()->node()->position().x;
    // In the 1.5 s before the loading screen: the toy, the lamp and the view are tried again.
    s.w->drag(left, left + Vec3(1.6f, 0.4f, 0), 12);
    s.w->seconds(0.1f);
    s.tapAt(lamp->node()->position());
    s.w->touchDown({1000, 765});
    s.w->frames(1);
    for (int i = 1; i <= 10; ++i) {
        s.w->touchMove({1000.0f - 40.0f * static_cast<float>(i), 765});
        s.w->frames(1);
    }
    s.w->touchUp();
    s.w->frames(2);
    ASSERT_EQ(s.e().activeSceneIndex(), 5) << "still in the house";
    EXPECT_NEAR(glm::distance(toy->node()->position(), left), 0.0f, 1e-4f);
    // touchCount has two values here, so different from lampWas means still as the first tap left
    // it.
    EXPECT_NE(lamp->touchCount, lampWas);
    EXPECT_EQ(s.e().mainCamera()->node()->position().x, cameraX);
    expectSameArrangement(saved, saver().capture());

    s.w->seconds(1.5f);
    s.w->seconds(4.4f);
    ASSERT_EQ(s.scene(), "1.SelectionScene");
    s.press("/Canvas/Card5");  // the next scene takes touches again
    s.throughLoading();
    ASSERT_EQ(s.scene(), "House");
    s.w->seconds(2.5f);
    expectSameArrangement(saved, saver().capture());
}

// ------------------------------------------------------------------------------------------------
// What the stations make is not kept: the lists are the scene's own

int juiceGlasses(ShellWorld& s) {
    int n = 0;
    for (Node* r : s.e().roots())
        r->walk([&](Node* node) {
            n += node->name == "JuiceOrange" || node->name == "JuiceRed" || node->name == "JuiceYellow" ||
                 node->name == "JuicePurple";
        });
    return n;
}

// The glasses are not in the saver's lists, so a visit starts with none and the record keeps its
// length however many were made. If the count carried over from the last visit, the juicer would
// already be at its limit and could not make another.
TEST(StationMade, GlassesUpToTheLimitAreGoneOnReturnAndTheJuicerMakesMore) {
    ShellWorld s("station_made");
    s.open(2);
    s.w->seconds(1.5f);
    Node* juicer = s.w->node("/JuicerBtn");
    const int most = juicer->getComponent<StationProducts>()->maxProducts;
    const Vec3 served(2.14f, -2.07f, 0);  // where the juicer puts its glass on the table
    for (int i = 0; i <= most; ++i) {      // one more than it keeps
        s.tapAt(juicer->position());
        s.w->seconds(3.1f);
        // Sets each glass 0.8 further along, which clears the serving place, so the next one can
        // be served and picked up at the same point.
        s.w->drag(served, {-2.0f + 0.8f * static_cast<float>(i), -4.2f, 0}, 12);
        s.w->seconds(0.6f);
    }
    ASSERT_EQ(juiceGlasses(s), most);

    s.press("/Canvas/ToScenes");
    const MyLevelData saved = persistence::readLevelFile(s.saveFile("Factory")).value();
    s.throughLoading();
    s.press("/Canvas/Card2");
    s.throughLoading();
    ASSERT_EQ(s.scene(), "Factory");
    s.w->seconds(2.5f);
    expectSameArrangement(saved, saver().capture());
    EXPECT_EQ(juiceGlasses(s), 0);
    EXPECT_FALSE(s.e().log().contains("does not fit"));
    auto* keeper = s.w->node("/JuicerBtn")->getComponent<StationProducts>();
    EXPECT_EQ(keeper->ProductCount(), 0);
    s.tapAt(s.w->node("/JuicerBtn")->position());
    s.w->seconds(3.1f);
    EXPECT_EQ(juiceGlasses(s), 1) << "the juicer makes a glass again";
    EXPECT_EQ(keeper->ProductCount(), 1);
}

}  // namespace
}  // namespace playset::test
