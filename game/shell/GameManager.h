#pragma once

namespace playset {

// What the scene flow carries across the loading screen: one per game (engine), made on first use.
class GameManager {
public:
    static GameManager& Instance();

    bool b_ExitDialogEnable = false;
    int sceneNumber = 0;  // the build index the loading screen opens
    int currentaddnumber = 0;
};

}  // namespace playset
