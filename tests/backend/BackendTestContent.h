#pragma once
// A small content directory for drawing tests, with art of its own so the pictures the tests
// compare do not change when the game's art does.
#include <filesystem>
#include <string>

namespace playset::test {

// Creates (once per process) and returns a content directory holding the game's project.json
// and sprites/test/{frame,arrow,dot}.svg with their sprite settings; the build list's scenes
// are the drawing fixture (tests/fixtures/backend_golden.json).
const std::filesystem::path& backendTestContent();

}  // namespace playset::test
