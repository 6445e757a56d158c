/*
 * Registers a marker component that carries no data or behaviour.
 */
#include "game/interaction/PlacingObjectDataEventHandler.h"

namespace playset {

PLAYSET_COMPONENT(PlacingObjectDataEventHandler)

}  // namespace playset
