// Start-up: time from launch to the first frame on screen, and peak memory, of the game (the
// factory, one frame) against an empty SDL window opened the same way (same hints, size and
// renderer flags, through the same Window code). Each is its own process, timed from the fork
// to the line it prints after presenting its first frame, its peak resident memory read when it
// ends; nine runs each, alternating, so a busy machine slows both alike.
// Without a display it runs itself under xvfb-run when there is one, else skips.
#include <SDL.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/Window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The comparison program: an empty window, cleared and shown once.
int emptyWindow() {
    playset::backend::setDesktopHints();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    std::string error;
    auto window = playset::backend::Window::open({1200, 800, false, "Empty"}, &error);
    if (!window) return 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(window->renderer(), 140, 204, 242, 255);
    SDL_RenderClear(window->renderer());
    SDL_RenderPresent(window->renderer());
    std::printf("First frame drawn\n");
    std::fflush(stdout);
    window.reset();
    SDL_Quit();
    return 0;
}

struct Run {
    double firstFrameMs = -1;
    double peakMB = 0;
};

// Runs a program, timing until a line containing "First frame drawn" arrives on its stdout.
Run launch(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    Run r;
    FILE* out = fdopen(fds[0], "r");
    char line[4096];
    while (std::fgets(line, sizeof line, out))
        if (r.firstFrameMs < 0 && std::string(line).find("First frame drawn") != std::string::npos)
            r.firstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::fclose(out);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// "median unit (lowest-highest)"
std::string spread(const std::vector<double>& v, const char* unit, int digits = 1) {
    char out[96];
    std::snprintf(out, sizeof out, "%8.*f%s (%.*f-%.*f)", digits, median(v), unit, digits,
                  *std::min_element(v.begin(), v.end()), digits, *std::max_element(v.begin(), v.end()));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "empty") return emptyWindow();
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (std::system("command -v xvfb-run >/dev/null 2>&1") == 0 && !std::getenv("PLAYSET_BENCH_XVFB")) {
            setenv("PLAYSET_BENCH_XVFB", "1", 1);
            const std::string cmd = "xvfb-run -a -s '-screen 0 1600x1000x24' '" + self.string() + "'";
            return std::system(cmd.c_str()) == 0 ? 0 : 1;
        }
        std::printf("Start-up: skipped, no display (and no xvfb-run)\n");
        return 0;
    }
    const std::string game = (self.parent_path().parent_path() / "playset").string();
    if (!std::filesystem::exists(game)) {
        std::printf("Start-up: skipped, %s not built\n", game.c_str());
        return 0;
    }
    std::vector<double> emptyMs, gameMs, emptyMB, gameMB, msRatio, mbRatio;
    constexpr int kRuns = 9;
    for (int i = 0; i < kRuns; ++i) {
        const Run e = launch({self.string(), "empty"});
        const Run g = launch({game, "--scene", "2", "--frames", "1"});
        if (e.firstFrameMs < 0 || g.firstFrameMs < 0) {
            std::printf("Start-up: skipped, a window did not open (empty %.0f ms, game %.0f ms)\n", e.firstFrameMs,
                        g.firstFrameMs);
            return 0;
        }
        emptyMs.push_back(e.firstFrameMs);
        gameMs.push_back(g.firstFrameMs);
        emptyMB.push_back(e.peakMB);
        gameMB.push_back(g.peakMB);
        msRatio.push_back(g.firstFrameMs / e.firstFrameMs);
        mbRatio.push_back(g.peakMB / e.peakMB);
    }
    const double em = median(emptyMs), gm = median(gameMs), eb = median(emptyMB), gb = median(gameMB);
    std::printf("Start-up, median (lowest-highest) of %d runs each: launch to first frame presented; peak resident memory\n",
                kRuns);
    std::printf("  empty SDL window   %s   %s\n", spread(emptyMs, " ms").c_str(), spread(emptyMB, " MB").c_str());
    std::printf("  the factory        %s   %s\n", spread(gameMs, " ms").c_str(), spread(gameMB, " MB").c_str());
    std::printf("  first frame ratio  %8.2f of the medians; run by run %s   (goal <= 1.5)\n", gm / em,
                spread(msRatio, "", 2).c_str());
    std::printf("  peak memory ratio  %8.2f of the medians; run by run %s   (goal <= 1.3)\n", gb / eb,
                spread(mbRatio, "", 2).c_str());
    return 0;
}
