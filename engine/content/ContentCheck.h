#pragma once
// Everything wrong with a content directory, in one run: project.json, every sprites.json, every
// template, every scene (those of the build list and any other under scenes/), and every clip and
// controller under animations/. `playset content check` prints this; the content tests assert on it.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Fields.h"

namespace playset {

struct ContentReport {
    std::vector<LoadError> problems;  // in file order, each once
    int filesChecked = 0;
};

ContentReport checkContent(const std::filesystem::path& contentDir);

}  // namespace playset
