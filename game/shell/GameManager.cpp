/*
 * Keeps the manager in a function-local static, one value per engine.
 */
#include "game/shell/GameManager.h"

#include "engine/scene/Statics.h"

namespace playset {

GameManager& GameManager::Instance() {
    static PerEngine<GameManager> manager;
    return manager.value();
}

}  // namespace playset
