#include "game/shell/GameManager.h"

namespace playset {

GameManager& GameManager::Instance() {
    static GameManager manager;
    return manager;
}

}  // namespace playset
