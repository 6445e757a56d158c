/*
 * Turns the project settings file into a Project and answers layer lookups on it. The text passes
 * through the strict JSON parser, then a field table on a staging struct, then checks made here,
 * such as the range of layer numbers. Faults in single settings gather in one local list, which is
 * finally either thrown as one error or appended to the caller's list.
 */
#include "engine/content/Project.h"

#include <optional>

#include "engine/content/Assets.h"
#include "engine/content/Fields.h"
#include "engine/content/JsonText.h"

namespace playset {

namespace {
// The file as written: read through the same field table as components, so it is checked the same way.
struct ProjectFile {
    // Optional tells null from an empty string: null keeps a build index without a scene, while ""
    // is reported.
    std::vector<std::optional<std::string>> scenes;
    std::vector<std::string> sortingLayers, tags;
    std::map<std::string, int> layers;
    Vec2 gravity{0.0f}, referenceResolution{0.0f};
    static void describe(Fields<ProjectFile, ProjectFile>& f) {
        f.field("scenes", &ProjectFile::scenes);
        f.field("sortingLayers", &ProjectFile::sortingLayers);
        f.field("tags", &ProjectFile::tags);
        f.field("layers", &ProjectFile::layers);
        f.field("gravity", &ProjectFile::gravity);
        f.field("referenceResolution", &ProjectFile::referenceResolution);
    }
};
}  // namespace

Project Project::load(const std::filesystem::path& file, std::vector<LoadError>* problems) {
    const std::string label = file.filename().string();
    std::string text;
    try {
        text = readFileBytes(file);
    } catch (const std::exception&) {
        throw LoadError(label, "", "", "cannot read the file");
    }
    // Keyed by addresses inside j, so j must stay unmodified while ctx can still look up
    // positions.
    SourceMap source;
    json j;
    try {
        j = parseJsonText(text, &source);
    } catch (const JsonSyntaxError& e) {
        throw LoadError(label, "", "", "not valid JSON: " + e.reason, e.pos);
    }
    LoadContext ctx(label);
    ctx.source = &source;
    std::vector<LoadError> found;
    ctx.problems = &found;
    if (!j.is_object()) ctx.fail("expected an object of project settings, got " + codec::typeName(j));

    Project p;
    ProjectFile f;
    // Seeded from Project's defaults, so a setting that the load leaves untouched keeps its
    // default.
    f.sortingLayers = p.sortingLayers;
    f.tags = p.tags;
    f.layers = p.layers;
    f.gravity = p.gravity;
    f.referenceResolution = p.referenceResolution;
    FieldCodec<ProjectFile>::load(j, f, ctx);

    if (j.contains("scenes")) {
        p.scenes.clear();
        for (std::size_t i = 0; i < f.scenes.size(); ++i) {
            ctx.fieldName = "scenes[" + std::to_string(i) + "]";
            ctx.at = &j["scenes"][i];
            if (f.scenes[i] && f.scenes[i]->empty()) ctx.attempt([&] { ctx.fail("a scene file, or null for none"); });
            // The position is the build index, so null becomes "" and is not dropped: in ["a",
            // null, "b"], "b" stays at 2.
            p.scenes.push_back(f.scenes[i].value_or(""));
        }
    }
    for (auto& [name, index] : f.layers)
        if (index < 0 || index > 31) {
            ctx.fieldName = "layers." + name;
            // The seeded layers 0, 5 and 8 are in range, so an index that gets here came from the
            // file.
            ctx.at = &j["layers"][name];
            // Named, not captured: clang 14 (the browser build's compiler) captures no structured binding.
            ctx.attempt([&, got = index] { ctx.fail("a collision layer is a number from 0 to 31, got " + std::to_string(got)); });
        }
    ctx.fieldName = "sortingLayers";
    // Indexing a non-const json object with a missing key would insert it, hence the test first.
    ctx.at = j.contains("sortingLayers") ? &j["sortingLayers"] : nullptr;
    if (f.sortingLayers.empty()) ctx.attempt([&] { ctx.fail("at least one sorting layer"); });
    p.sortingLayers = f.sortingLayers;
    p.tags = f.tags;
    p.layers = f.layers;
    p.gravity = f.gravity;
    p.referenceResolution = f.referenceResolution;
    if (!found.empty()) {
        if (!problems) throw LoadError::withMore(found);
        problems->insert(problems->end(), found.begin(), found.end());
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
    // Names are visited in sorted order, so the first of several sharing an index wins. With the
    // defaults, 5 gives "UI" and 7 gives "7".
    for (auto& [n, i] : layers)
        if (i == index) return n;
    return std::to_string(index);
}

}  // namespace playset
