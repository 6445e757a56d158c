#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"
#include "game/persistence/MyLevelData.h"

namespace playset {

class Interactable;
class PlacingObjectData;
class ObjectGenerator;
class SwitcherObject;
class StateChangerObject;

// Writes the play scene's arrangement to its save file when the child leaves, and puts it back
// one second after the scene opens again. Entries are matched by their place in the lists below,
// so a file only fits the scene (and lists) that wrote it; one that does not fit is left unread.
class StateSaverAndLoader : public Behaviour {
public:
    static inline PerScene<Ref<StateSaverAndLoader>> instance;

    std::vector<Ref<Interactable>> arrayOfObjectStateToSave;
    std::vector<Ref<PlacingObjectData>> arrayOfPlacingObjectsToRefresh;
    std::vector<Ref<ObjectGenerator>> arrayOfGeneratorsObjects;
    std::vector<Ref<SwitcherObject>> arrayOfSwitcherObjects;
    std::vector<Ref<StateChangerObject>> arrayOfStateChangerObjects;
    // The file keeps local positions and parents by place in this list: every node a tracked
    // object can stand under (area points, bar points, hands) and the parent of every node listed
    // must be listed too, or a restore takes the node to the root at its local position.
    std::vector<Ref<Node>> arrayOfAllObjects;
    std::vector<Ref<Node>> arrayOfInteractableForInitStoringOrder;
    std::string savingFileName;
    std::string pathName;
    Ref<Camera> myCamera;

    // Writes the file now. While a restore is still waiting to be applied nothing is written:
    // the file on disk already holds what the child arranged, the scene does not yet.
    void SaveTheState();
    Routine LoadTheState();
    Routine x();
    static void ChangeMySortingOrder(Node* item);

    // What the scene holds now, as the file would store it.
    persistence::MyLevelData capture();
    // Why `data` cannot be applied to this scene's lists (empty when it fits).
    std::string misfit(const persistence::MyLevelData& data) const;
    // Applies a record that fits (restore steps 3 to 9).
    void apply(const persistence::MyLevelData& data);

    // Settled: first visit done or restore applied (or refused); restoring: waiting for the restore.
    bool restoring() const { return restoring_; }

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(Fields<StateSaverAndLoader>& f);

private:
    void settleAreas(bool charactersOnly);
    void onQuit();
    bool restoring_ = false;
    bool quitHooked_ = false;
};

}  // namespace playset
