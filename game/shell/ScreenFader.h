#pragma once
#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Statics.h"

namespace playset {

// A full-screen picture drawn over everything whose opacity runs toward 0 (uncover) or 1 (cover).
class ScreenFader : public Behaviour {
public:
    static inline PerScene<Ref<ScreenFader>> instance;

    SpriteRef FadingTexture;
    float FadingSpeed = 0.8f;
    float a = 1.0f;
    int Depth = -1000;
    int FadingDirection = -1;
    Color color{1.0f};  // the overlay colour; its alpha is `a`

    void sceneLoaded(int direction);

    void awake() override;
    void onDestroy() override;
    void onOverlay(Overlay& overlay) override;
    static void describe(Fields<ScreenFader>& f);
};

}  // namespace playset
