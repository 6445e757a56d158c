#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace playset {

class LoadError;

// content/project.json: the build list, sorting layers, tags, collision layers, physics settings.
struct Project {
    std::vector<std::string> scenes;  // build index -> scene file (relative to content/); "" if none
    std::vector<std::string> sortingLayers{"Default", "Character_Layer", "Drag_Layer"};
    std::vector<std::string> tags{"Untagged", "MainCamera", "Ground", "Character"};
    std::map<std::string, int> layers{{"Default", 0}, {"UI", 5}, {"InteractableObject", 8}};
    Vec2 gravity{0.0f, -9.81f};
    Vec2 referenceResolution{1200.0f, 800.0f};

    // Throws LoadError naming the file, line and column, the key and the problem (with every other
    // problem attached). With `problems`, only a file that cannot be read or parsed throws; the rest
    // are added there and the settings that could be read are returned.
    static Project load(const std::filesystem::path& file, std::vector<LoadError>* problems = nullptr);
    int sortingLayerIndex(const std::string& name) const;
    // -1 when unknown.
    int layerIndex(const std::string& name) const;
    std::string layerName(int index) const;
};

}  // namespace playset
