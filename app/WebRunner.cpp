// The browser build's runner: the same session, drawing, sound and input as the desktop game,
// driven by the browser's animation frames instead of a loop of our own.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <string>

#include "app/Runners.h"
#include "app/SceneDump.h"
#include "app/Session.h"
#include "backend/Draw.h"
#include "backend/FramePacer.h"
#include "backend/SdlAudio.h"
#include "backend/SdlInput.h"
#include "backend/SdlPlatform.h"
#include "backend/Window.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "game/persistence/SaveFile.h"

namespace playset {

namespace {

struct WebGame {
    std::shared_ptr<backend::SdlAudioDevice> audio;
    std::unique_ptr<Session> session;
    std::unique_ptr<backend::Window> window;
    std::unique_ptr<backend::Drawer> drawer;
    backend::InputTranslator input;
    backend::FramePacer pacer;
    long long frames = 0;
    // Time spent on the last frames' work (game step and drawing), for the page's figures.
    static constexpr int kWindow = 120;
    double workMs[kWindow] = {};
    double intervalMs[kWindow] = {};
    double lastFrameAt = 0.0;
    int windowW = 0, windowH = 0, pixelW = 0, pixelH = 0;
    std::string reply;  // the last answer handed to the page
};

WebGame* game = nullptr;

// The canvas follows the page (a resize, a turned tablet, another zoom level); sizes are read
// every frame, as the desktop does, so none is missed.
void followWindow(WebGame& g, bool force) {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    g.window->windowSize(ww, wh);
    g.window->pixelSize(pw, ph);
    if (!force && ww == g.windowW && wh == g.windowH && pw == g.pixelW && ph == g.pixelH) return;
    g.windowW = ww, g.windowH = wh, g.pixelW = pw, g.pixelH = ph;
    g.input.setWindowSize(ww, wh, pw, ph);
    g.session->engine().screen() = ScreenSize{pw, ph};
    g.window->fitViewport();
}

void frame() {
    WebGame& g = *game;
    const double begin = emscripten_get_now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) g.input.handle(e, g.session->engine().inputDevice());
    followWindow(g, false);
    Engine& engine = g.session->engine();
    g.session->step(static_cast<float>(g.pacer.tick(begin / 1000.0)));
    g.input.frameDone();
    g.drawer->draw(engine);
    SDL_RenderPresent(g.window->renderer());
    for (const auto& l : g.drawer->takeProblems()) engine.log().warning(l);
    for (const auto& l : g.audio->takeProblems()) engine.log().warning(l);

    const double end = emscripten_get_now();
    const int slot = static_cast<int>(g.frames % WebGame::kWindow);
    g.workMs[slot] = end - begin;
    g.intervalMs[slot] = g.frames > 0 ? begin - g.lastFrameAt : 0.0;
    g.lastFrameAt = begin;
    if (++g.frames == 1) {
        engine.log().info("First frame drawn " + std::to_string(static_cast<int>(end + 0.5)) + " ms after the page started");
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame($0); }, end);
    }
}

double mean(const double* v, long long frames, bool skipFirst) {
    const long long n = std::min<long long>(frames, WebGame::kWindow) - (skipFirst && frames <= WebGame::kWindow ? 1 : 0);
    if (n <= 0) return 0.0;
    double sum = 0.0;
    for (int i = 0; i < WebGame::kWindow; ++i) sum += v[i];
    return sum / static_cast<double>(n);
}

}  // namespace

int runWeb(const Options& options) {
    backend::setDesktopHints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "playset: the page has no canvas to draw on (" << SDL_GetError() << ")\n";
        return 1;
    }
    auto g = std::make_unique<WebGame>();
    const std::filesystem::path content =
        options.contentDir.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR) : std::filesystem::path(options.contentDir);
    // Browsers hold sound back until the player's first touch; the page resumes it then.
    g->audio = std::make_shared<backend::SdlAudioDevice>(content / "sounds");
    g->session = std::make_unique<Session>(options, std::cout, std::cerr, std::make_shared<backend::SdlPlatform>(), g->audio);
    if (!g->session->ok()) return g->session->exitCode();
    Engine& engine = g->session->engine();
    engine.log().info("Scene and sound ready " + std::to_string(static_cast<int>(emscripten_get_now() + 0.5)) +
                      " ms after the page started");

    std::string error;
    g->window = backend::Window::open({options.width, options.height, false, "Playset"}, &error);
    if (!g->window) {
        std::cerr << "playset: " << error << "\n";
        return 1;
    }
    followWindow(*g, true);
    engine.log().info(g->audio->status());
    engine.log().info("Canvas " + std::to_string(engine.screen().width) + "x" + std::to_string(engine.screen().height) +
                      " pixels, renderer " + g->window->rendererName());
    g->drawer = std::make_unique<backend::Drawer>(g->window->renderer(), engine.assets().contentDir());
    g->drawer->sprites().setDensity(backend::worldDensity(engine));

    game = g.release();
    // The browser calls frame() before each repaint; the game lives as long as the page.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

}  // namespace playset

// What the page (and its test) may ask of the running game. Answers are JSON text that stays
// valid until the next call.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* playset_web_state() {
    using playset::game;
    if (!game) return "null";
    playset::Engine& engine = game->session->engine();
    nlohmann::ordered_json j;
    j["scene"] = engine.activeSceneName();
    j["buildIndex"] = engine.activeSceneIndex();
    j["frames"] = game->frames;
    j["screen"] = {engine.screen().width, engine.screen().height};
    j["frameWorkMs"] = playset::mean(game->workMs, game->frames, false);
    j["frameIntervalMs"] = playset::mean(game->intervalMs, game->frames, true);
    j["audio"] = game->audio->status();
    game->reply = j.dump();
    return game->reply.c_str();
}

// A node by name or path: its dump plus where its position is on the page, in CSS pixels from
// the top-left corner, so a test can put a finger on it.
EMSCRIPTEN_KEEPALIVE const char* playset_web_node(const char* nameOrPath) {
    using playset::game;
    if (!game || !nameOrPath) return "null";
    playset::Engine& engine = game->session->engine();
    playset::Node* node = engine.find(nameOrPath);
    if (!node) return "null";
    auto j = playset::dumpNode(engine, *node);
    if (playset::Camera* cam = engine.mainCamera()) {
        const playset::Vec3 s = cam->worldToScreen(node->position());
        const double ratio = emscripten_get_device_pixel_ratio();
        j["pagePoint"] = {s.x / ratio, (engine.screen().height - s.y) / ratio};
    }
    game->reply = j.dump();
    return game->reply.c_str();
}

// Writes the active scene's save file through the game's own crash-safe writer, holding only
// the camera position given; the page's storage check reads it back after a reload.
EMSCRIPTEN_KEEPALIVE int playset_web_save_probe(float cameraX) {
    using playset::game;
    if (!game) return 0;
    playset::Engine& engine = game->session->engine();
    playset::persistence::MyLevelData data(0, 0, 0, 0, 0);
    data.CameraX = cameraX;
    return playset::persistence::saveLevel(engine.dataDirectory(), engine.activeSceneName(), data) ? 1 : 0;
}

// The camera position in the active scene's save file; NaN when there is none or it is unreadable.
EMSCRIPTEN_KEEPALIVE float playset_web_load_probe() {
    using playset::game;
    if (!game) return NAN;
    playset::Engine& engine = game->session->engine();
    auto r = playset::persistence::loadLevel(engine.dataDirectory(), engine.activeSceneName());
    if (!r || !r.value()) return NAN;
    return r.value()->CameraX;
}

}  // extern "C"
#endif
