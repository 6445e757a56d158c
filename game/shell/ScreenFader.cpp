/*
 * Fades the screen by moving one opacity value a little each time the overlay is drawn.
 */
#include "game/shell/ScreenFader.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/Overlay.h"

namespace playset {

void ScreenFader::awake() { instance = this; }

void ScreenFader::onDestroy() {
    // Another fader may have registered since, and its entry must stay.
    if (instance == this) instance.reset();
}

// Use -1 to uncover, 1 to cover; 0 holds the current opacity.
void ScreenFader::sceneLoaded(int direction) { FadingDirection = direction; }

void ScreenFader::onOverlay(Overlay& overlay) {
    // The step scales with frame time, so the speed is opacity per second: at 0.8 a full fade
    // takes 1.25 s. The clamp stops it at either end.
    a = std::clamp(a + static_cast<float>(FadingDirection) * FadingSpeed * engine().time().deltaTime(), 0.0f, 1.0f);
    const auto& s = engine().screen();
    overlay.drawTexture(Vec4(0.0f, 0.0f, static_cast<float>(s.width), static_cast<float>(s.height)), FadingTexture,
                        Color(color.r, color.g, color.b, a));
}

void ScreenFader::describe(Fields<ScreenFader>& f) {
    f.field("FadingTexture", &ScreenFader::FadingTexture);
    f.field("FadingSpeed", &ScreenFader::FadingSpeed);
    f.field("a", &ScreenFader::a);
    f.field("Depth", &ScreenFader::Depth);
    f.field("FadingDirection", &ScreenFader::FadingDirection);
    f.field("color", &ScreenFader::color);
    f.method("sceneLoaded", &ScreenFader::sceneLoaded);
}

PLAYSET_COMPONENT(ScreenFader)

}  // namespace playset
