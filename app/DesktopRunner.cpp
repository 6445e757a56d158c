#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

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
#ifdef __GLIBC__
    // Every thread that rasterizes art would get an allocator arena of its own and keep it
    // resident (about 0.4 MB apiece) for the rest of the run; one shared arena serves this game
    // as fast (the pictures' pixels are few large blocks).
    mallopt(M_ARENA_MAX, 1);
#endif
    // Declared first, so SDL quits after everything that uses it is gone (the sound device too).
    struct SdlQuit {
        ~SdlQuit() { SDL_Quit(); }
    } sdlQuit;
    backend::setDesktopHints();

    std::string error;
    Options o = options;
    const std::filesystem::path content = o.contentDir.empty() ? std::filesystem::path(PLAYSET_CONTENT_DIR)
                                                                : std::filesystem::path(o.contentDir);
    // Opened after the first frame: probing for a sound device must not hold up the window.
    auto audio = std::make_shared<backend::SdlAudioDevice>(content / "sounds", true);
    auto platform = std::make_shared<backend::SdlPlatform>();
    Session session(o, std::cout, std::cerr, platform, audio, Session::SceneLater{});
    if (!session.ok()) return session.exitCode();
    Engine& engine = session.engine();

    // The scene loads, and the art its first frame shows is rasterized, while SDL starts and the
    // window opens (each takes a while). On a high-DPI screen the density guessed here is wrong
    // and drawing rasterizes again.
    struct Loaded {
        bool ok = false;
        double at = 0.0;
        backend::SpriteCache::Rasters rasters;
    };
    auto loading = std::async(std::launch::async, [&session, &engine, started] {
        Loaded l;
        l.ok = session.openStartingScene();
        if (l.ok)
            l.rasters = backend::SpriteCache::rasterize(engine.assets().contentDir() / "sprites",
                                                        backend::worldDensity(engine), 8192,
                                                        backend::spritesOnScreen(engine, backend::spritesToDraw(engine)));
        l.at = secondsSince(started);
        return l;
    });
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        loading.wait();
        std::cerr << "playset: no display to open a window on (" << SDL_GetError()
                  << "); use --headless to run without one\n";
        return 1;
    }
    // With no display SDL may fall back to a driver that draws nowhere; a window nobody can see
    // is no game, unless someone asked for that driver by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string videoDriver = driver ? driver : "";
    if ((videoDriver == "offscreen" || videoDriver == "dummy") && !std::getenv("SDL_VIDEODRIVER")) {
        loading.wait();
        std::cerr << "playset: no display to open a window on (only SDL's " << videoDriver
                  << " driver is available); use --headless to run without one\n";
        return 1;
    }
    auto window = backend::Window::open({options.width, options.height, options.fullscreen, "Playset"}, &error);
    const double windowAt = secondsSince(started);
    Loaded loaded = loading.get();
    if (!loaded.ok) return session.exitCode();
    if (!window) {
        std::cerr << "playset: " << error << "; use --headless to run without a display\n";
        return 1;
    }
    const double sceneAt = loaded.at;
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
    drawer.sprites().adopt(std::move(loaded.rasters));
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
            // The scene and the window were made side by side; the frame waited for both.
            engine.log().info("First frame drawn " + ms(drawn) + " ms after start (scene " + ms(sceneAt) +
                              " ms, window " + ms(windowAt) + " ms, first frame " +
                              ms(drawn - std::max(sceneAt, windowAt)) + " ms)");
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
