// The desktop loop end to end under SDL's dummy video driver: a window with no display, the
// real event queue, the frame loop, the screenshot at the end.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/HeadlessRunner.h"
#include "app/Runners.h"
#include "backend/BackendTestContent.h"

extern char** environ;

namespace playset::test {
namespace {

class VideoDriver {
public:
    explicit VideoDriver(const char* value) {
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) old_ = old, had_ = true;
        setenv("SDL_VIDEODRIVER", value, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~VideoDriver() {
        if (had_) setenv("SDL_VIDEODRIVER", old_.c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }

private:
    std::string old_;
    bool had_ = false;
};

// Per process, so suites running side by side on one machine keep apart.
std::filesystem::path scratchDir(const std::string& what) {
    return std::filesystem::temp_directory_path() / ("playset-desktop-" + what + "-" + std::to_string(getpid()));
}

Options desktopOptions(const std::filesystem::path& scratch) {
    Options o;
    o.contentDir = backendTestContent().string();
    o.dataDir = (scratch / "data").string();
    o.settingsFile = (scratch / "settings.json").string();
    o.scene = 2;
    o.frames = 3;
    o.width = 360;
    o.height = 240;
    return o;
}

TEST(DesktopRunner, RunsFramesInAWindowAndWritesTheLastOne) {
    VideoDriver driver("dummy");
    const auto scratch = scratchDir("run");
    std::filesystem::create_directories(scratch);
    Options o = desktopOptions(scratch);
    o.screenshotFile = (scratch / "last.png").string();
    testing::internal::CaptureStdout();
    const int rc = runDesktop(o);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("First frame drawn"), std::string::npos) << out;
    EXPECT_NE(out.find("Window 360x240"), std::string::npos) << out;
    SDL_Surface* shot = IMG_Load(o.screenshotFile.c_str());
    ASSERT_TRUE(shot) << IMG_GetError();
    EXPECT_EQ(shot->w, 360);
    EXPECT_EQ(shot->h, 240);
    SDL_FreeSurface(shot);
    std::filesystem::remove_all(scratch);
}

TEST(DesktopRunner, ClosingTheWindowEndsTheRunCleanly) {
    VideoDriver driver("dummy");
    const auto scratch = scratchDir("quit");
    std::filesystem::create_directories(scratch);
    Options o = desktopOptions(scratch);
    o.frames = 100000;  // only the close can end this run in time
    o.screenshotFile = (scratch / "closed.png").string();
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    testing::internal::CaptureStdout();
    const int rc = runDesktop(o);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    // The picture of the state it closed in is still written.
    EXPECT_TRUE(std::filesystem::exists(o.screenshotFile));
    std::filesystem::remove_all(scratch);
}

// A bare X server of our own (no window manager), for what SDL's dummy driver cannot show.
// display() is empty when none could start; the test then skips.
class XServer {
public:
    XServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]), screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&p, 1, 10000) == 1) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~XServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Mean difference of two pictures of one size over a grid of points, 0 to 255.
double meanDifference(SDL_Surface* a, SDL_Surface* b) {
    SDL_Surface* ca = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* cb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_RGBA32, 0);
    double sum = 0;
    int n = 0;
    for (int y = 5; y < ca->h; y += 20)
        for (int x = 5; x < ca->w; x += 20) {
            const auto* pa = static_cast<const Uint8*>(ca->pixels) + y * ca->pitch + x * 4;
            const auto* pb = static_cast<const Uint8*>(cb->pixels) + y * cb->pitch + x * 4;
            for (int k = 0; k < 3; ++k) sum += std::abs(int(pa[k]) - int(pb[k]));
            n += 3;
        }
    SDL_FreeSurface(ca);
    SDL_FreeSurface(cb);
    return n ? sum / n : 255.0;
}

// Full screen on an X server with no window manager (a kiosk, a bare session): the picture
// must cover the whole screen, not stay at the windowed size in a corner.
TEST(DesktopRunner, FullScreenDrawsTheWholeScreen) {
    XServer x(1000, 700);
    if (x.display().empty()) GTEST_SKIP() << "no X server (Xvfb) could start here";
    const auto scratch = scratchDir("fullscreen");
    std::filesystem::create_directories(scratch);
    Options o = desktopOptions(scratch);
    o.fullscreen = true;
    o.screenshotFile = (scratch / "full.png").string();
    // The game in a process of its own: the system's GL and D-Bus libraries keep a few bytes to
    // the end, which the sanitizer build would count against this suite.
    std::vector<std::string> args{PLAYSET_BINARY, "--fullscreen", "--content", o.contentDir, "--scene", "2",
                                  "--frames", "3", "--screenshot", o.screenshotFile, "--data-dir", o.dataDir,
                                  "--settings", o.settingsFile};
    std::vector<std::string> env{"DISPLAY=" + x.display(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                 "ASAN_OPTIONS=detect_leaks=0", "HOME=" + scratch.string()};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const std::string outFile = (scratch / "out.txt").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream outText(outFile);
    const std::string out((std::istreambuf_iterator<char>(outText)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("Window 1000x700"), std::string::npos) << out;

    // The same frame drawn offscreen at the screen's size is what the screen must show.
    Options h = desktopOptions(scratch);
    h.headless = true;
    h.width = 1000;
    h.height = 700;
    h.screenshotFile = (scratch / "offscreen.png").string();
    std::ostringstream hout, herr;
    ASSERT_EQ(runHeadless(h, hout, herr), 0) << herr.str();

    SDL_Surface* full = IMG_Load(o.screenshotFile.c_str());
    SDL_Surface* offscreen = IMG_Load(h.screenshotFile.c_str());
    ASSERT_TRUE(full && offscreen) << IMG_GetError();
    ASSERT_EQ(full->w, 1000);
    ASSERT_EQ(full->h, 700);
    EXPECT_LT(meanDifference(full, offscreen), 12.0);
    SDL_FreeSurface(full);
    SDL_FreeSurface(offscreen);
    std::filesystem::remove_all(scratch);
}

TEST(DesktopRunner, NoVideoDeviceIsAClearErrorAndANonZeroExit) {
    VideoDriver driver("no-such-video-driver");
    const auto scratch = scratchDir("novideo");
    testing::internal::CaptureStderr();
    const int rc = runDesktop(desktopOptions(scratch));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(rc, 0);
    EXPECT_NE(err.find("no display"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace playset::test
