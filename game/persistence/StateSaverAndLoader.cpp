/*
 * Turns a scene's arrangement into a MyLevelData record and back. When start finds a save file,
 * LoadTheState waits, reads the record, has misfit check it and only then lets apply change the
 * scene; a routine started after that settles the characters. Without a file the areas are settled
 * at once. SaveTheState first brings loose things to rest, then has capture fill arrays that run
 * parallel to the component's lists, so the index is the only link between a record and the scene.
 * restoring_ blocks saving while a restore is pending, so the untouched scene cannot overwrite the
 * file.
 */
#include "game/persistence/StateSaverAndLoader.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/render/SkinnedSpriteMesh.h"
#include "game/characters/CharacterBarController.h"
#include "game/characters/CharacterManager.h"
#include "game/input/CameraController.h"
#include "game/input/ItemMover.h"
#include "game/interaction/Interactable.h"
#include "game/interaction/PlacingObjectData.h"
#include "game/persistence/SaveFile.h"
#include "game/props/LockerObject.h"
#include "game/props/ObjectGenerator.h"
#include "game/props/ScaningMachines.h"
#include "game/props/StateChangerObject.h"
#include "game/props/SwitcherObject.h"

namespace playset {

using persistence::MyLevelData;

namespace {
// start does not hook quitting in this scene, so closing the game there writes nothing through
// onQuit.
constexpr const char* kSelectionScene = "1.SelectionScene";

// The first position of `n` in the hierarchy list, or -1.
int firstIndexOf(const std::vector<Ref<Node>>& list, const Node* n) {
    // Without this test a root node's null parent would match the first empty Ref in the list and
    // be saved as a child of that entry.
    if (!n) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == n) return static_cast<int>(i);
    return -1;
}

// The layer of the first renderer of a kind on the node or below it, among active nodes.
template <class R>
const R* firstActiveRenderer(Node* n) {
    // An inactive node rules out its whole subtree. Otherwise the search is depth first: the node
    // itself, then each child's subtree in child order.
    if (!n->activeInHierarchy()) return nullptr;
    if (auto* r = n->getComponent<R>()) return r;
    for (Node* c : n->children())
        if (auto* r = firstActiveRenderer<R>(c)) return r;
    return nullptr;
}

// Upper limit for a saved tap count in misfit. Which of the two arrays holds the looks depends on
// isSpriteBased.
int stateCount(const StateChangerObject& s) {
    return static_cast<int>(s.isSpriteBased ? s.arrayOfSpritesToChangeWith.size() : s.arrayOfAnimatioinClips.size());
}
}  // namespace

// The component that awoke last holds the instance, and onQuit lets only that one save.
void StateSaverAndLoader::awake() { instance = this; }

void StateSaverAndLoader::onDestroy() {
    // start may not have run, or may have skipped the subscription in the selection scene; the
    // flag records whether there is one to undo.
    if (quitHooked_) engine().applicationQuitting.unsubscribe(this, &StateSaverAndLoader::onQuit);
    quitHooked_ = false;
    // Another component may have taken the instance since, and its reference must survive this
    // one's destruction.
    if (instance == this) instance.reset();
}

void StateSaverAndLoader::start() {
    myCamera = engine().mainCamera();
    // Replaces any value the scene data gave the field, so the file follows the scene that is
    // running.
    savingFileName = engine().activeSceneName();
    pathName = persistence::saveFilePath(engine().dataDirectory(), savingFileName).string();
    engine().log().info("Saving Path Name = " + pathName);
    // Closing the game keeps the scene as leaving it through a selection button does.
    if (!quitHooked_ && savingFileName != kSelectionScene) {
        engine().applicationQuitting.subscribe(this, &StateSaverAndLoader::onQuit);
        quitHooked_ = true;
    }

    std::error_code ec;
    // This overload reports trouble through ec and returns false instead of throwing, so a path
    // that cannot be examined is treated like a first visit.
    if (std::filesystem::exists(pathName, ec)) {
        // Set before the routine starts, so a save requested during its wait is already refused.
        restoring_ = true;
        startRoutine(LoadTheState());
    } else {
        // On a first visit there is nothing to restore, so every Interactable below the areas is
        // settled, not just the characters.
        settleAreas(false);
    }
    // Runs in both cases. When a restore is pending, apply comes later and sets the order of the
    // tracked objects again from the record.
    for (auto& n : arrayOfInteractableForInitStoringOrder)
        if (n) ChangeMySortingOrder(n.get());
}

void StateSaverAndLoader::onQuit() {
    if (instance == this) SaveTheState();
}

// Calls InteractedWith on what lies below each area: all Interactables on a first visit, only
// CharacterManagers after a restore.
void StateSaverAndLoader::settleAreas(bool charactersOnly) {
    for (auto& area : arrayOfPlacingObjectsToRefresh) {
        if (!area) continue;
        // Collected first: settling reparents objects, which must not change what is visited.
        std::vector<Ref<Interactable>> items;
        if (charactersOnly) {
            for (auto* c : area->node()->getComponentsInChildren<CharacterManager>()) items.emplace_back(c);
        } else {
            for (auto* i : area->node()->getComponentsInChildren<Interactable>()) items.emplace_back(i);
        }
        // Settling one item may destroy another that was collected earlier, so each Ref is tested
        // again just before its call.
        for (auto& i : items)
            if (i) i->InteractedWith();
    }
}

void StateSaverAndLoader::ChangeMySortingOrder(Node* item) {
    if (item) ChangeNodeSortingOrderByHeight(item);
}

// ------------------------------------------------------------------------------------------------
// Restoring

Routine StateSaverAndLoader::LoadTheState() {
    engine().log().info("State is Loading,...");
    co_await wait(1.0f);
    // Cleared before the outcome is known, so every exit below leaves saving allowed. No co_await
    // lies between here and apply, so the routine does not give way with the scene half restored.
    restoring_ = false;
    auto read = persistence::loadLevel(engine().dataDirectory(), savingFileName);
    if (!read) {
        engine().log().error("Save file " + pathName + " cannot be read: " + read.error().message +
                             "; the scene stays as it was made");
        co_return;
    }
    if (!read.value()) co_return;  // removed meanwhile
    const MyLevelData& data = *read.value();
    // The whole record is checked before the first change, so a refused one leaves the scene
    // exactly as it was.
    if (const std::string why = misfit(data); !why.empty()) {
        engine().log().error("Save file " + pathName + " does not fit this scene (" + why +
                             "); the scene stays as it was made");
        co_return;
    }
    apply(data);
    startRoutine(x());
}

// Gives the first reason found, or an empty string. The list sizes are compared first because the
// later loops, and apply after them, index these arrays without bounds checks.
std::string StateSaverAndLoader::misfit(const MyLevelData& d) const {
    const std::size_t n = arrayOfObjectStateToSave.size();
    // With 12 tracked objects and 10 saved values this gives "arrayOfPositionsX has 10 entries,
    // the scene 12"; equal sizes give an empty string.
    auto sizeIs = [](const auto& v, std::size_t want, const char* name) -> std::string {
        if (v.size() == want) return {};
        return std::string(name) + " has " + std::to_string(v.size()) + " entries, the scene " + std::to_string(want);
    };
    for (const std::string& why :
         {sizeIs(d.arrayOfPositionsX, n, "arrayOfPositionsX"), sizeIs(d.arrayOfPositionsY, n, "arrayOfPositionsY"),
          sizeIs(d.arrayOfPositionsZ, n, "arrayOfPositionsZ"), sizeIs(d.arrayOfLocalScaleX, n, "arrayOfLocalScaleX"),
          sizeIs(d.arrayOfBaseSortingOrder, n, "arrayOfBaseSortingOrder"),
          sizeIs(d.arrayOfSortingLayerName, n, "arrayOfSortingLayerName"),
          sizeIs(d.arrayOfIsAllowToDrag, n, "arrayOfIsAllowToDrag"), sizeIs(d.arrayOfActiveStatus, n, "arrayOfActiveStatus"),
          sizeIs(d.arrayOfGeneratorObjectUsed, arrayOfGeneratorsObjects.size(), "arrayOfGeneratorObjectUsed"),
          sizeIs(d.arrayOfSwitcherObjectsUsed, arrayOfSwitcherObjects.size(), "arrayOfSwitcherObjectsUsed"),
          sizeIs(d.arrayOfStateChangerObjectsUsed, arrayOfStateChangerObjects.size(), "arrayOfStateChangerObjectsUsed")})
        if (!why.empty()) return why;
    // Hierarchy lists only grow at their end, so a file saved before a scene's list grew still
    // names the same nodes; those added since keep their authored parents.
    if (d.arrayOfStructure.size() > arrayOfAllObjects.size())
        return "arrayOfStructure has " + std::to_string(d.arrayOfStructure.size()) + " entries, the scene " +
               std::to_string(arrayOfAllObjects.size());

    const int all = static_cast<int>(arrayOfAllObjects.size());
    for (std::size_t k = 0; k < d.arrayOfStructure.size(); ++k) {
        const auto& e = d.arrayOfStructure[k];
        // A parent of -1 means the node stands at the root, a child must be a real entry. With 50
        // listed nodes, children run from 0 to 49 and parents from -1 to 49.
        if (e.childIndex < 0 || e.childIndex >= all || e.parentIndex < -1 || e.parentIndex >= all)
            return "arrayOfStructure entry " + std::to_string(k) + " points past the hierarchy list of " +
                   std::to_string(all);
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Z is not tested because apply ignores the saved value and places objects at local z 0.
        if (!std::isfinite(d.arrayOfPositionsX[i]) || !std::isfinite(d.arrayOfPositionsY[i]) ||
            !std::isfinite(d.arrayOfLocalScaleX[i]))
            return "entry " + std::to_string(i) + " has a position or scale that is not a number";
        const auto& layer = d.arrayOfSortingLayerName[i];
        // An entry without a layer name passes, since apply falls back to "Default" for it.
        if (layer && engine().sortingLayerIndex(*layer) < 0)
            return "entry " + std::to_string(i) + " names the unknown sorting layer \"" + *layer + "\"";
    }
    if (!std::isfinite(d.CameraX)) return "CameraX is not a number";
    // The outfits are optional: capture leaves them out when nothing wears one, and such a record
    // fits without them.
    if (d.arrayOfOutfits) {
        const auto& outfits = *d.arrayOfOutfits;
        constexpr std::size_t k = persistence::kOutfitNumbersPerObject;
        if (outfits.size() != k * n)
            return "arrayOfOutfits has " + std::to_string(outfits.size()) + " numbers, the scene's " +
                   std::to_string(n) + " objects " + std::to_string(k * n);
        for (std::size_t i = 0; i < n; ++i) {
            // The outfits lie in one flat array, where object i's numbers start at k * i. With k
            // at 3, object 4 owns entries 12, 13 and 14.
            const SavedLook look{outfits[k * i], outfits[k * i + 1], outfits[k * i + 2]};
            // An empty list entry has nothing to dress, so its three numbers are not judged.
            if (!arrayOfObjectStateToSave[i]) continue;
            if (std::string why = arrayOfObjectStateToSave[i]->savedLookMisfit(look); !why.empty())
                return "entry " + std::to_string(i) + " cannot wear its outfit: " + why;
        }
    }
    for (std::size_t i = 0; i < arrayOfStateChangerObjects.size(); ++i) {
        const int c = d.arrayOfStateChangerObjectsUsed[i];
        // A changer with 3 looks accepts counts 0 to 3, and 4 is refused. An empty entry has no
        // looks, so only 0 fits it.
        const int most = arrayOfStateChangerObjects[i] ? stateCount(*arrayOfStateChangerObjects[i]) : 0;
        // A count past the looks cannot come from a tap; a huge one would hold the frame.
        if (c < 0 || c > most)
            return "state changer " + std::to_string(i) + " count " + std::to_string(c) + " is outside 0.." +
                   std::to_string(most);
    }
    return {};
}

// Needs a record for which misfit returned an empty string, as no index is checked here. The order
// matters: parents come first because the saved positions are local to them, and the replayed taps
// come before positions, active states and layers, so the saved values have the last word over
// whatever a tap alters.
void StateSaverAndLoader::apply(const MyLevelData& d) {
    // What the child holds at this moment (with whatever it carries, a toy in a hand) stays in
    // the finger; everything else is put back.
    Node* held = ItemMover::selectedItem.get();
    // True for the held node and everything below it. With nothing held it is false for every
    // node, so all are restored.
    auto carried = [held](const Node* n) { return held && (n == held || n->isDescendantOf(held)); };
    for (const auto& e : d.arrayOfStructure) {
        Node* c = arrayOfAllObjects[static_cast<std::size_t>(e.childIndex)].get();
        if (!c || carried(c)) continue;
        Node* p = e.parentIndex < 0 ? nullptr : arrayOfAllObjects[static_cast<std::size_t>(e.parentIndex)].get();
        if (e.parentIndex >= 0 && !p) continue;  // its parent is gone: leave it where it is
        c->setParent(p);
    }
    if (Camera* cam = myCamera ? myCamera.get() : engine().mainCamera()) {
        // Only x is saved; the camera keeps its present y and z.
        Vec3 at = cam->node()->position();
        float x = d.CameraX;
        // Saved on another screen size (a turned phone, a resized window): the view stays on the
        // background, within the pan limits of the screen it has now.
        if (auto* pan = cam->node()->getComponent<CameraController>()) {
            // When the limits are crossed there is no room to pan, and std::clamp must not be
            // called with its lower bound above its upper one. The middle is taken instead: limits
            // of 1.5 and 0.5 give x = 1.
            if (pan->minimum_CameraX > pan->maximum_CameraX) x = 0.5f * (pan->minimum_CameraX + pan->maximum_CameraX);
            else x = std::clamp(x, pan->minimum_CameraX, pan->maximum_CameraX);
        }
        cam->node()->setPosition(Vec3(x, at.y, at.z));
    }
    for (std::size_t i = 0; i < arrayOfGeneratorsObjects.size(); ++i)
        if (auto& g = arrayOfGeneratorsObjects[i]) g->currentIndexToActive = d.arrayOfGeneratorObjectUsed[i];
    bool tapped = false;
    for (std::size_t i = 0; i < arrayOfSwitcherObjects.size(); ++i) {
        auto& s = arrayOfSwitcherObjects[i];
        // A saved false is replayed as one tap, which lets the switcher do its own work. capture
        // writes true for an empty entry, so that never asks for a tap.
        if (s && !d.arrayOfSwitcherObjectsUsed[i]) {
            s->OnMouseDown();
            tapped = true;
        }
    }
    for (std::size_t i = 0; i < arrayOfStateChangerObjects.size(); ++i) {
        auto& s = arrayOfStateChangerObjects[i];
        if (!s) continue;
        // A count of 2 becomes two taps in a row, each running the changer's own handler. misfit
        // has already limited the count to the number of looks.
        for (int k = 0; k < d.arrayOfStateChangerObjectsUsed[i]; ++k) {
            s->OnMouseDown();
            tapped = true;
        }
    }
    // The taps above take the pan lock as a finger would; no finger will lift to free it.
    if (tapped) CameraController::stop = false;
    for (std::size_t i = 0; i < arrayOfObjectStateToSave.size(); ++i) {
        auto& o = arrayOfObjectStateToSave[i];
        if (!o || carried(o->node())) continue;
        o->node()->setLocalPosition(Vec3(d.arrayOfPositionsX[i], d.arrayOfPositionsY[i], 0.0f));
        // One saved number serves both axes: 0.8 gives a scale of (0.8, 0.8, 1).
        const float s = d.arrayOfLocalScaleX[i];
        o->node()->setLocalScale(Vec3(s, s, 1.0f));
    }
    // A second pass, so every object already has its parent, position and scale before any of them
    // is switched on or off or dressed.
    for (std::size_t i = 0; i < arrayOfObjectStateToSave.size(); ++i) {
        auto& o = arrayOfObjectStateToSave[i];
        // Tested afresh, because handling an earlier object may have destroyed this one or changed
        // what it hangs from.
        if (!o || carried(o->node())) continue;
        o->isAllowToDrag = d.arrayOfIsAllowToDrag[i];
        o->node()->setActive(d.arrayOfActiveStatus[i]);
        if (!o) continue;  // a deactivation may have taken it
        // A record without outfits leaves each object with the look it has now.
        if (d.arrayOfOutfits) {
            const auto& outfits = *d.arrayOfOutfits;
            constexpr std::size_t k = persistence::kOutfitNumbersPerObject;
            o->showSavedLook({outfits[k * i], outfits[k * i + 1], outfits[k * i + 2]});
        }
        std::string layer = d.arrayOfSortingLayerName[i].value_or("Default");
        // capture already replaces this layer when saving; the same rule here covers a record that
        // still names it.
        if (layer == "Drag_Layer") layer = "Default";
        o->ChangeMySortingOrderAccordingToPlace(d.arrayOfBaseSortingOrder[i], layer);
    }
}

// Started by LoadTheState after apply, so characters settle a second after they were put back.
// Other interactables do not get the call they would get on a first visit.
Routine StateSaverAndLoader::x() {
    co_await wait(1.0f);
    settleAreas(true);
}

// ------------------------------------------------------------------------------------------------
// Saving

MyLevelData StateSaverAndLoader::capture() {
    // The constructor sizes each array from the matching list, which is what misfit later
    // compares, so the loops below can write by index.
    const auto size = static_cast<std::int32_t>(arrayOfObjectStateToSave.size());
    MyLevelData d(size, static_cast<std::int32_t>(arrayOfAllObjects.size()),
                  static_cast<std::int32_t>(arrayOfGeneratorsObjects.size()),
                  static_cast<std::int32_t>(arrayOfSwitcherObjects.size()),
                  static_cast<std::int32_t>(arrayOfStateChangerObjects.size()));
    for (std::size_t k = 0; k < arrayOfAllObjects.size(); ++k) {
        Node* n = arrayOfAllObjects[k].get();
        // A node listed twice, say at 3 and 7, is written as 3 both times. A node that is gone
        // writes its own place k, which keeps the entry within the range misfit accepts.
        d.arrayOfStructure[k].childIndex = n ? firstIndexOf(arrayOfAllObjects, n) : static_cast<int>(k);
        // A root node and a node whose parent is not in the list both come out as -1.
        d.arrayOfStructure[k].parentIndex = n ? firstIndexOf(arrayOfAllObjects, n->parent()) : -1;
    }
    for (std::size_t i = 0; i < arrayOfObjectStateToSave.size(); ++i) {
        Interactable* o = arrayOfObjectStateToSave[i].get();
        if (!o) {
            // The layer is named even for an object that is gone; its other entries keep what the
            // constructor gave them.
            d.arrayOfSortingLayerName[i] = "Default";
            continue;
        }
        Node* n = o->node();
        // Local to the parent recorded above, so the two must be read from the scene in the same
        // state.
        const Vec3 p = n->localPosition();
        d.arrayOfPositionsX[i] = p.x;
        d.arrayOfPositionsY[i] = p.y;
        d.arrayOfPositionsZ[i] = p.z;
        d.arrayOfLocalScaleX[i] = n->localScale().x;
        d.arrayOfBaseSortingOrder[i] = o->GetLowesetSortingOrder();
        // An active sprite anywhere below the object wins over a skinned mesh, even one nearer the
        // top. Only when neither kind is active are hidden renderers considered, again sprites
        // first.
        const Renderer* r = firstActiveRenderer<SpriteRenderer>(n);
        if (!r) r = firstActiveRenderer<SkinnedSpriteMesh>(n);
        // Hidden (inside a closed locker, say): its renderers still carry their layer.
        if (!r) r = n->getComponentInChildren<SpriteRenderer>(true);
        if (!r) r = n->getComponentInChildren<SkinnedSpriteMesh>(true);
        d.arrayOfSortingLayerName[i] = r ? r->sortingLayerName : std::string("Default");
        // Carried, or let go a moment ago: it comes back lying in the world, never still carried.
        if (d.arrayOfSortingLayerName[i] == "Drag_Layer") d.arrayOfSortingLayerName[i] = "Default";
        d.arrayOfIsAllowToDrag[i] = o->isAllowToDrag;
        // The node's own switch, not its state in the hierarchy: an object that is on inside a
        // switched-off parent is saved as on, and shows again when the parent does.
        d.arrayOfActiveStatus[i] = n->activeSelf();
    }
    for (std::size_t i = 0; i < arrayOfGeneratorsObjects.size(); ++i)
        if (auto& g = arrayOfGeneratorsObjects[i]) d.arrayOfGeneratorObjectUsed[i] = g->currentIndexToActive;
    for (std::size_t i = 0; i < arrayOfSwitcherObjects.size(); ++i)
        d.arrayOfSwitcherObjectsUsed[i] = arrayOfSwitcherObjects[i] ? arrayOfSwitcherObjects[i]->touchCount : true;
    for (std::size_t i = 0; i < arrayOfStateChangerObjects.size(); ++i)
        if (auto& s = arrayOfStateChangerObjects[i]) d.arrayOfStateChangerObjectsUsed[i] = s->touchCount;
    if (Camera* cam = myCamera ? myCamera.get() : engine().mainCamera()) d.CameraX = cam->node()->position().x;
    // Outfits only where something wears or shows one: other scenes write the record as ever.
    std::vector<std::int32_t> outfits;
    outfits.reserve(persistence::kOutfitNumbersPerObject * arrayOfObjectStateToSave.size());
    bool dressed = false;
    for (auto& o : arrayOfObjectStateToSave) {
        // An empty entry still adds its kNoLook numbers; leaving them out would shift the outfits
        // of all objects after it.
        const SavedLook look = o ? o->savedLook() : kNoLook;
        dressed = dressed || look != kNoLook;
        outfits.insert(outfits.end(), look.begin(), look.end());
    }
    // Handed over only if at least one look differs from kNoLook; otherwise the optional stays
    // unset and apply skips the looks.
    if (dressed) d.arrayOfOutfits = std::move(outfits);
    return d;
}

void StateSaverAndLoader::SaveTheState() {
    engine().log().info("State is Saving,...");
    if (restoring_) {
        engine().log().info("State is still to be restored; the save file is kept as it is");
        return;
    }
    // This and the two loops below change the scene, so they must come before capture for the
    // record to hold the result.
    if (CharacterBarController::instance) CharacterBarController::instance->ClosePanel();
    for (auto* locker : engine().findObjectsOfType<LockerObject>())
        if (locker) locker->LockObjects();
    // A good on its way through the trapdoor is stored back on its shelf, never mid-fall.
    for (auto* trapdoor : engine().findObjectsOfType<ScaningMAchine3>())
        if (trapdoor) trapdoor->HandBackAll();
    const MyLevelData d = capture();
    // The path is still empty if start has not run, so it is worked out here from the active
    // scene.
    if (pathName.empty()) pathName = persistence::saveFilePath(engine().dataDirectory(), engine().activeSceneName()).string();
    std::error_code ec;
    // The error code is not looked at here: if the directory is missing after this, the write
    // below fails and logs it.
    std::filesystem::create_directories(std::filesystem::path(pathName).parent_path(), ec);
    auto written = persistence::writeLevelFile(pathName, d);
    // A failed write is only logged; the caller gets no result to act on.
    if (!written) engine().log().error("Save file " + pathName + " was not written: " + written.error().message);
}

// Binds members to their names in the scene data. pathName and the two private flags are left out
// because they are worked out at run time.
void StateSaverAndLoader::describe(Fields<StateSaverAndLoader>& f) {
    f.field("arrayOfObjectStateToSave", &StateSaverAndLoader::arrayOfObjectStateToSave);
    f.field("arrayOfPlacingObjectsToRefresh", &StateSaverAndLoader::arrayOfPlacingObjectsToRefresh);
    f.field("arrayOfGeneratorsObjects", &StateSaverAndLoader::arrayOfGeneratorsObjects);
    f.field("arrayOfSwitcherObjects", &StateSaverAndLoader::arrayOfSwitcherObjects);
    f.field("arrayOfStateChangerObjects", &StateSaverAndLoader::arrayOfStateChangerObjects);
    f.field("arrayOfAllObjects", &StateSaverAndLoader::arrayOfAllObjects);
    f.field("arrayOfInteractableForInitStoringOrder", &StateSaverAndLoader::arrayOfInteractableForInitStoringOrder);
    f.field("savingFileName", &StateSaverAndLoader::savingFileName);
    f.field("myCamera", &StateSaverAndLoader::myCamera);
    f.method("SaveTheState", &StateSaverAndLoader::SaveTheState);
}

PLAYSET_COMPONENT(StateSaverAndLoader)

}  // namespace playset
