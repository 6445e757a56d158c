// The desktop loop end to end under SDL's dummy video driver: a window with no display, the
// real event queue, the frame loop, the screenshot at the end.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "app/Runners.h"
#include "backend/BackendTestContent.h"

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
