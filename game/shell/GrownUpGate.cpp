/*
 * Holds back a requested action until a marked spot has been pressed long enough. A request stores
 * its action and shows the panel; the per-frame update then counts the hold and either runs the
 * action or closes the gate. The panel's own active flag is the open state, so hiding the panel
 * from elsewhere also stops the counting. One action is pending at a time, and a new request
 * replaces the last.
 */
#include "game/shell/GrownUpGate.h"

#include <fstream>

#include "engine/Engine.h"
#include "game/persistence/SaveFile.h"
#include "game/shell/MainMenu.h"
#include "game/shell/NextSceneCalling.h"
#include "game/shell/SoundManager.h"

namespace playset {

// Gives an empty string for an index out of range, an empty scene entry, a file that cannot be
// opened or parsed, or a name that is not a string. With 8 scenes, 0 to 7 can give a name; -1 and
// 8 cannot.
std::string sceneNameOfBuildIndex(Engine& engine, int buildIndex) {
    const auto& scenes = engine.project().scenes;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes.size()) || scenes[static_cast<std::size_t>(buildIndex)].empty())
        return {};
    std::ifstream in(engine.config().contentDir / scenes[static_cast<std::size_t>(buildIndex)]);
    if (!in) return {};
    try {
        const json j = json::parse(in);
        if (j.is_object() && j.contains("name") && j["name"].is_string()) return j["name"].get<std::string>();
    } catch (const std::exception&) {
    }
    return {};
}

void GrownUpGate::start() {
    if (panel) panel->setActive(false);
}

// Both counters start from zero, so time left over from an earlier request never counts. Without a
// panel the gate never counts as open, and the action is not run.
void GrownUpGate::Ask(std::function<void()> action) {
    pending_ = std::move(action);
    held_ = 0.0f;
    open_ = 0.0f;
    setProgress(0.0f);
    if (panel) panel->setActive(true);
}

void GrownUpGate::Cancel() {
    pending_ = nullptr;
    held_ = 0.0f;
    if (panel) panel->setActive(false);
}

void GrownUpGate::AskForRate() {
    Ref<GrownUpGate> self(this);
    Ask([self] {
        if (!self) return;
        if (auto* menu = self->engine().findObjectOfType<MainMenu>()) menu->rate_us();
    });
}

void GrownUpGate::AskForPrivacyLink() {
    Ref<GrownUpGate> self(this);
    Ask([self] {
        if (self) self->engine().platform().openUrl(self->privacyUrl);
    });
}

// The index is captured now but resolved to a scene name only after the hold. If no name is found,
// nothing is removed and no scene is opened.
void GrownUpGate::AskToStartAgain(int buildIndex) {
    Ref<GrownUpGate> self(this);
    Ask([self, buildIndex] {
        if (!self) return;
        Engine& e = self->engine();
        const std::string name = sceneNameOfBuildIndex(e, buildIndex);
        if (name.empty()) return;
        const auto file = persistence::saveFilePath(e.dataDirectory(), name);
        std::error_code ec;
        // This overload reports through ec instead of throwing. A file that does not exist gives
        // false with no error, so a scene without a save passes silently.
        if (std::filesystem::remove(file, ec)) e.log().info("Start again: removed " + file.string());
        else if (ec) e.log().error("Start again: cannot remove " + file.string() + ": " + ec.message());
        if (auto* flow = e.findObjectOfType<NextSceneCalling>()) flow->SelectAscene(buildIndex);
    });
}

// A press alone is not enough: the pointer must also be inside the spot at this moment. The
// rectangle is x, y, width, height with its edges included, so (100, 50, 80, 40) covers x 100 to
// 180 and y 50 to 90.
bool GrownUpGate::spotHeld() const {
    if (!holdSpot || !holdSpot->isPressed()) return false;
    const Vec2 p(engine().input().mousePosition());
    const Vec4 r = holdSpot->screenRect();
    return p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w;
}

void GrownUpGate::setProgress(float f) {
    if (!progress) return;
    Vec3 s = progress->localScale();
    s.x = f;
    progress->setLocalScale(s);
}

void GrownUpGate::update() {
    if (!isOpen()) return;
    const float dt = engine().time().deltaTime();
    open_ += dt;
    if (spotHeld()) {
        // Holding restarts the give-up clock, so giveUpAfter measures the time since the spot was
        // last held, not since the gate opened.
        open_ = 0.0f;
        held_ += dt;
    } else {
        held_ = 0.0f;  // letting go starts the hold again
    }
    setProgress(std::min(1.0f, held_ / holdSeconds));
    // The small margin absorbs rounding in the summed frame times: 2.99995 s already passes a 3 s
    // hold.
    if (held_ + 1e-4f >= holdSeconds) {
        // The action is taken out before Cancel, which clears pending_. It runs last, with the
        // gate already closed, so an action that calls Ask opens a fresh request that nothing here
        // undoes.
        auto action = std::move(pending_);
        Cancel();
        if (unlockSound && SoundManager::instance) SoundManager::instance->PlayEffect(unlockSound);
        if (action) action();
        return;
    }
    if (open_ >= giveUpAfter) Cancel();
}

void GrownUpGate::describe(Fields<GrownUpGate>& f) {
    f.field("panel", &GrownUpGate::panel);
    f.field("holdSpot", &GrownUpGate::holdSpot);
    f.field("progress", &GrownUpGate::progress);
    f.field("holdSeconds", &GrownUpGate::holdSeconds);
    f.field("giveUpAfter", &GrownUpGate::giveUpAfter);
    f.field("privacyUrl", &GrownUpGate::privacyUrl);
    f.field("unlockSound", &GrownUpGate::unlockSound);
    f.method("AskForRate", &GrownUpGate::AskForRate);
    f.method("AskForPrivacyLink", &GrownUpGate::AskForPrivacyLink);
    f.method("AskToStartAgain", &GrownUpGate::AskToStartAgain);
    f.method("Cancel", &GrownUpGate::Cancel);
}

PLAYSET_COMPONENT(GrownUpGate)

}  // namespace playset
