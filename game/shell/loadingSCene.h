#pragma once
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"

namespace playset {

// The loading screen: its bar fills at 2 units a second; when full it opens the chosen scene,
// and every second loading screen since launch shows an interstitial first.
class loadingSCene : public Behaviour {
public:
    bool isOk = false;
    Ref<Node> FillingBar;
    // Loading screens finished since the game started.
    static inline PerEngine<int> aDnumber{0};

    static constexpr double kFullWidth = 8.35;

    void start() override;
    void update() override;
    static void describe(Fields<loadingSCene>& f);
};

}  // namespace playset
