/*
 * Passes each placement on the node's own area to the BumbleBee on the root of its hierarchy, for
 * as long as this component is enabled.
 */
#include "game/props/ProcessingMachines.h"

#include "engine/Engine.h"
#include "game/activities/BumbleBee.h"
#include "game/interaction/PlacingObjectData.h"

namespace playset {

void ScaningMAchine2::onEnable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.subscribe(this, &ScaningMAchine2::StartMachine);
}

void ScaningMAchine2::onDisable() {
    if (auto* area = getComponent<PlacingObjectData>()) area->OnObjectPlaced.unsubscribe(this, &ScaningMAchine2::StartMachine);
}

void ScaningMAchine2::StartMachine(Node* /*parentPoint*/) {
    engine().log().info("scanningmachine2");
    // The point is not passed on, and a root without a BumbleBee leaves the arrival where it lies.
    if (auto* can = node()->root()->getComponent<BumbleBee>()) can->ContainGras();
}

PLAYSET_COMPONENT(ScaningMAchine2)

}  // namespace playset
