/*
 * Registers the sprite list as the component's one described field.
 */
#include "game/activities/CreamSelection.h"

namespace playset {

void CreamSelection::describe(Fields<CreamSelection>& f) { f.field("CreamsList", &CreamSelection::CreamsList); }

PLAYSET_COMPONENT(CreamSelection)

}  // namespace playset
