#include "engine/content/Project.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/content/Assets.h"

namespace playset {

Project Project::load(const std::filesystem::path& file) {
    auto fail = [&](const std::string& what) { throw std::runtime_error(file.string() + ": " + what); };
    auto j = nlohmann::json::parse(readFileBytes(file), nullptr, false);
    if (j.is_discarded() || !j.is_object()) fail("not a JSON object");
    Project p;
    try {
        if (j.contains("scenes")) {
            p.scenes.clear();
            for (auto& s : j["scenes"]) p.scenes.push_back(s.is_null() ? "" : s.get<std::string>());
        }
        if (j.contains("sortingLayers")) p.sortingLayers = j["sortingLayers"].get<std::vector<std::string>>();
        if (j.contains("tags")) p.tags = j["tags"].get<std::vector<std::string>>();
        if (j.contains("layers")) {
            p.layers.clear();
            for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
                const int v = it.value().get<int>();
                if (v < 0 || v > 31) fail("layer \"" + it.key() + "\" is outside 0..31");
                p.layers[it.key()] = v;
            }
        }
        if (j.contains("gravity")) p.gravity = Vec2(j["gravity"][0].get<float>(), j["gravity"][1].get<float>());
        if (j.contains("referenceResolution"))
            p.referenceResolution = Vec2(j["referenceResolution"][0].get<float>(), j["referenceResolution"][1].get<float>());
    } catch (const nlohmann::json::exception& e) {
        fail(std::string("malformed: ") + e.what());
    }
    return p;
}

int Project::sortingLayerIndex(const std::string& name) const {
    for (std::size_t i = 0; i < sortingLayers.size(); ++i)
        if (sortingLayers[i] == name) return static_cast<int>(i);
    return 0;  // an unknown layer draws with "Default"
}

int Project::layerIndex(const std::string& name) const {
    auto it = layers.find(name);
    return it == layers.end() ? -1 : it->second;
}

std::string Project::layerName(int index) const {
    for (auto& [n, i] : layers)
        if (i == index) return n;
    return std::to_string(index);
}

}  // namespace playset
