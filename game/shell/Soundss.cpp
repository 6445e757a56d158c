/*
 * Publishes this component as the scene's shared clip holder at start and withdraws it on
 * destruction only if it is still the current one.
 */
#include "game/shell/Soundss.h"

#include "engine/Engine.h"

namespace playset {

void Soundss::start() { instance = this; }

void Soundss::onDestroy() {
    if (instance == this) instance.reset();
}

void Soundss::describe(Fields<Soundss>& f) {
    f.field("sound1", &Soundss::sound1);
    f.field("sound2", &Soundss::sound2);
}

PLAYSET_COMPONENT(Soundss)

}  // namespace playset
