#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>

#include "app/Runners.h"
#include "app/Session.h"
#include "backend/Draw.h"
#include "backend/FramePacer.h"
#include "backend/Screenshot.h"
#include "backend/SdlAudio.h"
#include "backend/SdlInput.h"
#include "backend/SdlPlatform.h"
#include "backend/Window.h"

namespace playset {

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void logProblems(Engine& engine, const std::vector<std::string>& lines) {
    for (const auto& l : lines) engine.log().warning(l);
}
}  // namespace

int runDesktop(const Options& options) {
    const auto started = Clock::now();
    backend::setDesktopHints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "playset: no display to open a window on (" << SDL_GetError()
                  << "); use --headless to run without one\n";
        return 1;
    }
    struct SdlQuit {
        ~SdlQuit() { SDL_Quit(); }
    } sdlQuit;
    // With no display SDL may fall back to a driver that draws nowhere; a window nobody can see
    // is no game, unless someone asked for that driver by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string videoDriver = driver ? driver : "";
    if ((videoDriver == "offscreen" || videoDriver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        std::cerr << "playset: no display to open a window on (only SDL's " << videoDriver
                  << " driver is available); use --headless to run without one\n";
        return 1;
    }

    std::string error;
    Options o = options;
    const std::filesystem::path content = o.contentDir.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR)
                                                                : std::filesystem::path(o.contentDir);
    // Opened after the first frame: probing for a sound device must not hold up the window.
    auto audio = std::make_shared<backend::SdlAudioDevice>(content / "sounds", true);
    auto platform = std::make_shared<backend::SdlPlatform>();
    Session session(o, std::cout, std::cerr, platform, audio);
    if (!session.ok()) return session.exitCode();
    Engine& engine = session.engine();
    const double sceneAt = secondsSince(started);

    // The scene's art is rasterized while the window and its renderer start, which takes a
    // while on some systems; on a high-DPI screen the guess is wrong and drawing redoes it.
    auto rasters = std::async(std::launch::async,
                              [dir = engine.assets().contentDir() / "sprites", density = backend::worldDensity(engine),
                               wanted = backend::spritesToDraw(engine)] {
                                  return backend::SpriteCache::rasterize(dir, density, 8192, wanted);
                              });
    auto window = backend::Window::open({options.width, options.height, options.fullscreen, "Playset"}, &error);
    if (!window) {
        std::cerr << "playset: " << error << "; use --headless to run without a display\n";
        return 1;
    }
    const double windowAt = secondsSince(started);
    int ww = 0, wh = 0, pw = 0, ph = 0;
    window->windowSize(ww, wh);
    window->pixelSize(pw, ph);
    engine.screen() = ScreenSize{pw, ph};
    engine.log().info("Window " + std::to_string(ww) + "x" + std::to_string(wh) + " (" + std::to_string(pw) + "x" +
                      std::to_string(ph) + " pixels), " + videoDriver + " video, renderer " + window->rendererName() +
                      (window->vsync() ? ", vsync" : ", no vsync"));

    window->fitViewport();
    backend::Drawer drawer(window->renderer(), engine.assets().contentDir());
    drawer.sprites().setDensity(backend::worldDensity(engine));
    drawer.sprites().adopt(rasters.get());
    backend::InputTranslator input;
    input.setWindowSize(ww, wh, pw, ph);

    const long long frameLimit = o.frames ? *o.frames : -1;
    const double timeLimit = o.seconds ? *o.seconds : -1.0;
    double played = 0.0;
    long long frames = 0;
    backend::FramePacer pacer;
    bool running = true, shotTaken = false, screenshotFailed = false;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) running = !input.handle(e, engine.inputDevice()).quit && running;
        if (!running) break;
        // Sizes are read every frame, not only on resize events: a full-screen window can reach
        // its size before its renderer starts listening, and would stay drawn at the old size.
        int nww = 0, nwh = 0, npw = 0, nph = 0;
        window->windowSize(nww, nwh);
        window->pixelSize(npw, nph);
        if (nww != ww || nwh != wh || npw != pw || nph != ph) {
            ww = nww, wh = nwh, pw = npw, ph = nph;
            input.setWindowSize(ww, wh, pw, ph);
            engine.screen() = ScreenSize{pw, ph};
            window->fitViewport();
        }
        const auto now = Clock::now();
        const double delta = pacer.tick(std::chrono::duration<double>(now - started).count());
        session.step(static_cast<float>(delta));
        input.frameDone();
        played += delta;
        ++frames;

        drawer.draw(engine);
        const bool last = session.quitRequested() || (frameLimit >= 0 && frames >= frameLimit) ||
                          (timeLimit >= 0 && played >= timeLimit - 1e-9);
        if (last && !o.screenshotFile.empty()) {
            // The window's own pixels, read back before they are shown.
            if (!backend::writeRendererPng(window->renderer(), o.screenshotFile, &error)) {
                std::cerr << "playset: --screenshot: " << error << "\n";
                screenshotFailed = true;
            }
            shotTaken = true;
        }
        SDL_RenderPresent(window->renderer());
        if (frames == 1) {
            auto ms = [](double s) { return std::to_string(static_cast<int>(s * 1000.0 + 0.5)); };
            const double drawn = secondsSince(started);
            engine.log().info("First frame drawn " + ms(drawn) + " ms after start (scene " + ms(sceneAt) +
                              " ms, window " + ms(windowAt - sceneAt) + " ms, first frame " + ms(drawn - windowAt) +
                              " ms)");
            audio->open();
            engine.log().info(audio->status());
        }
        logProblems(engine, drawer.takeProblems());
        logProblems(engine, audio->takeProblems());

        if (last) running = false;
        if (!window->vsync()) {
            // Without vsync, wait out the rest of a 60 Hz frame instead of spinning.
            const double spent = std::chrono::duration<double>(Clock::now() - now).count();
            if (spent < 1.0 / 60.0) SDL_Delay(static_cast<Uint32>((1.0 / 60.0 - spent) * 1000.0));
        }
    }
    session.closeGame();
    // Closed by the player before a last frame was marked: draw the final state offscreen.
    if (!o.screenshotFile.empty() && !shotTaken && !backend::writeScreenshot(engine, o.screenshotFile, &error)) {
        std::cerr << "playset: --screenshot: " << error << "\n";
        screenshotFailed = true;
    }
    return screenshotFailed ? 1 : 0;
}

}  // namespace playset
