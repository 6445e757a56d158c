/*
 * Loads a whole content directory through a real Engine and gathers the failures in one report
 * instead of stopping at the first. project.json decides how far the run goes: the Engine is built
 * only when it loads without problems, and templates, animations and scenes need that Engine. Each
 * of these loads runs inside collect, which turns exceptions into report entries, so one broken
 * file does not hide the next. Repeated messages are dropped at the end.
 */
#include "engine/content/ContentCheck.h"

#include <algorithm>
#include <set>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/content/ContentFormat.h"
#include "engine/content/Project.h"

namespace playset {

namespace fs = std::filesystem;

namespace {

// A LoadError can carry others in `more`; they are flattened so that the final pass can compare
// problems one by one.
void add(ContentReport& r, const LoadError& e) {
    r.problems.push_back(e.alone());
    for (auto& m : e.more) r.problems.push_back(m);
}

// LoadError is caught first because it is a std::exception too: the general handler would keep
// only its text and lose its own file, field and position.
template <class F>
void collect(ContentReport& r, const std::string& label, F&& step) {
    try {
        step();
    } catch (const LoadError& e) {
        add(r, e);
    } catch (const std::exception& e) {
        r.problems.emplace_back(label, "", "", e.what());
    }
}

}  // namespace

ContentReport checkContent(const fs::path& dir) {
    ContentReport report;
    const std::vector<fs::path> files = contentJsonFiles(dir);

    // project.json first: without it nothing else can be read as the game reads it.
    Project project;
    bool projectSound = false;
    ++report.filesChecked;
    collect(report, "project.json", [&] {
        std::vector<LoadError> problems;
        project = Project::load(dir / "project.json", &problems);
        for (auto& p : problems) add(report, p);
        // Skipped when load throws, which leaves the flag false.
        projectSound = problems.empty();
    });

    EngineConfig config;
    config.contentDir = dir;
    std::unique_ptr<Engine> engine;
    if (projectSound) {
        collect(report, "project.json", [&] { engine = std::make_unique<Engine>(config); });
    }
    if (engine) {
        std::vector<LoadError> problems;
        engine->assets().loadSpriteSettings(&problems);
        for (auto& p : problems) add(report, p);
    }

    // Normalised paths make a scene listed as scenes/./a.json and the same file found on disk one
    // entry, loaded once.
    std::set<std::string> scenes;
    // The index counts empty entries too: in ["", "x.json"] a missing x.json is told as scenes[1].
    for (std::size_t i = 0; i < project.scenes.size(); ++i) {
        const std::string& s = project.scenes[i];
        if (s.empty()) continue;
        if (!fs::is_regular_file(dir / s))
            report.problems.emplace_back("project.json", "", "scenes[" + std::to_string(i) + "]",
                                         "no scene file \"" + s + "\"");
        else
            scenes.insert(fs::path(s).lexically_normal().generic_string());
    }

    for (const fs::path& rel : files) {
        const std::string label = rel.generic_string();
        if (label == "project.json") continue;
        // An empty document is enough here: keys matter only under animations/, which is
        // recognised by its path below.
        const ContentKind kind = contentKindOf(rel, nlohmann::ordered_json());
        if (kind == ContentKind::SpriteSettings) {
            ++report.filesChecked;  // read above
            continue;
        }
        if (!engine) continue;
        if (label.rfind("scenes/", 0) == 0) scenes.insert(label);
        if (kind == ContentKind::Template) {
            ++report.filesChecked;
            if (rel.parent_path() != "templates") {
                report.problems.emplace_back(label, "", "",
                                             "templates sit directly in templates/: no scene can name this one");
                continue;
            }
            collect(report, label, [&] { engine->templateNode(rel.stem().string()); });
        } else if (label.rfind("animations/", 0) == 0) {
            ++report.filesChecked;
            collect(report, label, [&] {
                // A controller lists clips; anything else there is a clip.
                std::string text = readFileBytes(dir / rel);
                json j;
                try {
                    j = parseJsonText(text);
                } catch (const JsonSyntaxError& e) {
                    // Rethrown with the label and e.pos so that the report can point at the place
                    // in the file.
                    throw LoadError(label, "", "", "not valid JSON: " + e.reason, e.pos);
                }
                if (j.is_object() && j.contains("clips"))
                    AnimationController::load(label, *engine);
                else
                    AnimationClip::load(label, *engine);
            });
        }
    }
    if (engine)
        for (const std::string& scene : scenes) {
            ++report.filesChecked;
            collect(report, scene, [&] { engine->loadSceneFile(dir / scene); });
        }

    // A broken template shows in every scene that copies it: each problem is told once.
    std::vector<LoadError> unique;
    // Keyed by the whole message; the first telling stays, in its place.
    std::set<std::string> told;
    for (auto& p : report.problems)
        if (told.insert(p.what()).second) unique.push_back(p);
    report.problems = std::move(unique);
    return report;
}

}  // namespace playset
