#include "backend/BackendTestContent.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace playset::test {

namespace {
void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
}  // namespace

namespace {
struct TempDir {
    std::filesystem::path path;
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
}  // namespace

const std::filesystem::path& backendTestContent() {
    static const TempDir dir{[] {
        const auto d = std::filesystem::temp_directory_path() / ("playset-backend-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        std::filesystem::copy_file(std::filesystem::path(PLAYSET_CONTENT_DIR) / "project.json", d / "project.json",
                                   std::filesystem::copy_options::overwrite_existing);
        // A white square in a dark 25 px frame: tints show as solid colour, slices keep the frame.
        write(d / "sprites/test/frame.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
              "<rect width=\"100\" height=\"100\" fill=\"#303030\"/>"
              "<rect x=\"25\" y=\"25\" width=\"50\" height=\"50\" fill=\"#ffffff\"/></svg>");
        // An arrow pointing right with a blue dot at the top left: shows turns and mirrors.
        write(d / "sprites/test/arrow.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
              "<path d=\"M10 35 H60 V15 L95 50 L60 85 V65 H10 Z\" fill=\"#ff8000\" stroke=\"#402000\" stroke-width=\"4\"/>"
              "<circle cx=\"18\" cy=\"18\" r=\"12\" fill=\"#2040ff\"/></svg>");
        // A white bar four units long whose pivot is its left end: a flip swings it round.
        write(d / "sprites/test/bar.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"400\" height=\"50\">"
              "<rect width=\"400\" height=\"50\" fill=\"#ffffff\"/></svg>");
        write(d / "sprites/test/dot.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\">"
              "<circle cx=\"16\" cy=\"16\" r=\"15\" fill=\"#ffffff\"/></svg>");
        // The build list's scenes, so the game's runners can open this content too.
        std::ifstream scene(std::filesystem::path(PLAYSET_TEST_DIR) / "fixtures/backend_golden.json", std::ios::binary);
        const std::string sceneText((std::istreambuf_iterator<char>(scene)), std::istreambuf_iterator<char>());
        write(d / "scenes/factory.json", sceneText);
        write(d / "scenes/sandbox.json", sceneText);
        // A PNG: left half red, right half green, 20 x 10 pixels at 10 per unit.
        if (SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_RGBA32)) {
            SDL_Rect left{0, 0, 10, 10}, right{10, 0, 10, 10};
            SDL_FillRect(png, &left, SDL_MapRGBA(png->format, 255, 0, 0, 255));
            SDL_FillRect(png, &right, SDL_MapRGBA(png->format, 0, 255, 0, 255));
            IMG_SavePNG(png, (d / "sprites/test/halves.png").string().c_str());
            SDL_FreeSurface(png);
        }
        write(d / "sprites/test/sprites.json", R"({"frame.svg": {"border": [25, 25, 25, 25]}, "halves.png": {"pixelsPerUnit": 10}, "bar.svg": {"pivot": [0, 0.5]}})");
        return d;
    }()};
    return dir.path;
}

}  // namespace playset::test
