/*
 * Rewrites a JSON document as its one canonical text in two passes. canon rebuilds the tree with
 * the keys of each object in a fixed order, then layout turns that tree into text, choosing
 * between one line and an opened block for each value. Key order depends on a Role, which starts
 * from the file's ContentKind and is handed down from parent to child by childRole. The tree is an
 * ordered_json, which keeps insertion order, so the order canon inserts in is the order layout
 * writes.
 */
#include "engine/content/ContentFormat.h"

#include <algorithm>

#include "engine/content/Fields.h"
#include "engine/content/JsonText.h"

namespace playset {

namespace {

using ojson = nlohmann::ordered_json;
constexpr std::size_t kWidth = 100;

// What a JSON value stands for, which picks the key order of an object. An array has no role of
// its own: it carries that of its elements. Under Any nothing is known about the keys, so they go
// by name.
enum class Role { Any, Scene, Node, Overrides, Component, Controller, Clip, Track, Key, Event, Project,
                  ProjectLayers, SpriteSettings, SpriteEntry };

const std::vector<std::string> kSceneKeys = {"name", "nodes"};
const std::vector<std::string> kNodeKeys = {"name", "template", "tag", "layer", "active", "position",
                                            "rotation", "scale", "components", "overrides", "children"};
const std::vector<std::string> kComponentHead = {"type", "index", "enabled"};
const std::vector<std::string> kControllerKeys = {"clips"};
const std::vector<std::string> kClipKeys = {"name", "loop", "length", "tracks", "events"};
const std::vector<std::string> kTrackKeys = {"path", "property", "keys"};
const std::vector<std::string> kKeyKeys = {"time", "value"};
const std::vector<std::string> kEventKeys = {"time", "function", "arg"};
const std::vector<std::string> kProjectKeys = {"scenes", "sortingLayers", "tags", "layers", "gravity",
                                               "referenceResolution"};
const std::vector<std::string> kSpriteKeys = {"pixelsPerUnit", "pivot", "border"};

// A registered type adds its fields in their stored order. With an unknown or missing type only
// the head is known, and the other keys fall back to name order.
std::vector<std::string> componentKeys(const ojson& c) {
    std::vector<std::string> keys = kComponentHead;
    if (c.contains("type") && c["type"].is_string())
        if (const TypeInfo* t = ComponentTypes::instance().byName(c["type"].get<std::string>()))
            for (auto& f : t->fields) keys.push_back(f.name);
    return keys;
}

// The keys of `o` in the given order first, then the others by name: any input order gives one text.
std::vector<std::string> orderedKeys(const ojson& o, const std::vector<std::string>& first) {
    std::vector<std::string> out, rest;
    // `first` may name a key twice, as when a component field is called "enabled"; the search in
    // `out` keeps it once. With `first` = name, nodes and an object holding zeta, nodes, alpha,
    // the result is nodes, alpha, zeta.
    for (auto& k : first)
        if (o.contains(k) && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    for (auto it = o.begin(); it != o.end(); ++it)
        if (std::find(out.begin(), out.end(), it.key()) == out.end()) rest.push_back(it.key());
    std::sort(rest.begin(), rest.end());
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

ojson canon(const ojson& j, Role role);

ojson canonArray(const ojson& a, Role element) {
    ojson out = ojson::array();
    for (auto& e : a) out.push_back(canon(e, element));
    return out;
}

// What the value of key `k` in an object of role `role` is.
Role childRole(Role role, const std::string& k, const ojson& v) {
    switch (role) {
        case Role::Scene: return k == "nodes" ? Role::Node : Role::Any;
        case Role::Node:
            if (k == "components") return Role::Component;
            if (k == "children") return Role::Node;
            if (k == "overrides") return Role::Overrides;
            return Role::Any;
        // The keys of an overrides object are free; each value is ordered like a node.
        case Role::Overrides: return Role::Node;
        case Role::Component:
            // A controller or clip written inline in a component is recognised by its own keys,
            // whatever the field is called.
            if (v.is_object() && v.contains("clips")) return Role::Controller;
            if (v.is_object() && v.contains("tracks")) return Role::Clip;
            return Role::Any;
        case Role::Controller: return k == "clips" ? Role::Clip : Role::Any;
        case Role::Clip:
            if (k == "tracks") return Role::Track;
            if (k == "events") return Role::Event;
            return Role::Any;
        case Role::Track: return k == "keys" ? Role::Key : Role::Any;
        case Role::SpriteSettings: return Role::SpriteEntry;
        case Role::Project: return k == "layers" ? Role::ProjectLayers : Role::Any;
        // Below Any everything is Any, so unknown data is still sorted by name at every depth.
        default: return Role::Any;
    }
}

ojson canon(const ojson& j, Role role) {
    if (j.is_array()) {
        // Arrays hold elements of the role their key gave (nodes, components, clips...).
        return canonArray(j, role);
    }
    if (!j.is_object()) return j;
    std::vector<std::string> keys;
    switch (role) {
        case Role::Scene: keys = orderedKeys(j, kSceneKeys); break;
        case Role::Node: keys = orderedKeys(j, kNodeKeys); break;
        case Role::Component: keys = orderedKeys(j, componentKeys(j)); break;
        case Role::Controller: keys = orderedKeys(j, kControllerKeys); break;
        case Role::Clip: keys = orderedKeys(j, kClipKeys); break;
        case Role::Track: keys = orderedKeys(j, kTrackKeys); break;
        case Role::Key: keys = orderedKeys(j, kKeyKeys); break;
        case Role::Event: keys = orderedKeys(j, kEventKeys); break;
        case Role::Project: keys = orderedKeys(j, kProjectKeys); break;
        case Role::SpriteEntry: keys = orderedKeys(j, kSpriteKeys); break;
        case Role::ProjectLayers:
            // Collision layers read best in the order of their numbers.
            keys = orderedKeys(j, {});
            // The keys arrive in name order, and the stable sort keeps it for equal numbers: {"b":
            // 2, "a": 2, "c": 0} becomes c, a, b. Values that are not numbers go last.
            std::stable_sort(keys.begin(), keys.end(), [&](const std::string& a, const std::string& b) {
                const bool na = j[a].is_number(), nb = j[b].is_number();
                if (na != nb) return na;
                return na && j[a].get<double>() < j[b].get<double>();
            });
            break;
        case Role::SpriteSettings:
            // One entry per picture: in name order, so two artists adding pictures never disagree.
            for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
            std::sort(keys.begin(), keys.end());
            break;
        default: keys = orderedKeys(j, {}); break;
    }
    ojson out = ojson::object();
    for (auto& k : keys) {
        // The key must exist: operator[] on a const object cannot insert a missing one, and
        // reading it would be undefined. The lists built above hold only keys found in j.
        const ojson& v = j[k];
        Role r = childRole(role, k, v);
        // An array under a key keeps the role of its elements; plain values ignore it.
        out[k] = canon(v, r);
    }
    return out;
}

std::string scalarText(const ojson& j) { return j.dump(); }

std::string inlineText(const ojson& j) {
    if (j.is_array()) {
        std::string s = "[";
        bool first = true;
        for (auto& e : j) {
            if (!first) s += ", ";
            first = false;
            s += inlineText(e);
        }
        return s + "]";
    }
    if (j.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) s += ", ";
            first = false;
            s += ojson(it.key()).dump() + ": " + inlineText(it.value());
        }
        return s + "}";
    }
    return scalarText(j);
}

bool isScalar(const ojson& j) { return !j.is_array() && !j.is_object(); }

// A node with children shows its structure, and so does everything holding one; so do the root of a
// file and a scene's list of nodes.
bool holdsParent(const ojson& j) {
    // An empty children array does not count, so such a node may still go on one line.
    if (j.is_object() && j.contains("children") && j["children"].is_array() && !j["children"].empty()) return true;
    if (j.is_array() || j.is_object())
        for (auto& e : j)
            if (holdsParent(e)) return true;
    return false;
}

bool mustOpen(const ojson& j, bool root) {
    if (!j.is_array() && !j.is_object()) return false;
    if (j.empty()) return false;
    return root || holdsParent(j);
}

// `indent` is that of the line the value starts on, `prefix` the width of the key before it, and
// `suffix` is 1 when a comma follows. At indent 4 the key "position" with its quotes, colon and
// space takes 12 columns, so before a comma 100 - 4 - 12 - 1 = 83 are left for the value.
void layout(std::string& out, const ojson& j, std::size_t indent, std::size_t prefix, std::size_t suffix, bool root) {
    if (!mustOpen(j, root)) {
        const std::string one = inlineText(j);
        // Scalars and empty values cannot be broken up, so they are written even when too long.
        // Anything else that does not fit falls through to the opened form.
        if (isScalar(j) || j.empty() || indent + prefix + one.size() + suffix <= kWidth) {
            out += one;
            return;
        }
    }
    const std::string pad(indent + 2, ' ');
    if (j.is_array()) {
        const bool plain = std::all_of(j.begin(), j.end(), [](const ojson& e) { return isScalar(e); });
        out += "[\n";
        if (plain) {
            // Long lists of numbers or names: filled across lines, not one value a line.
            std::string line;
            for (std::size_t i = 0; i < j.size(); ++i) {
                std::string item = scalarText(j[i]) + (i + 1 < j.size() ? "," : "");
                // Flushed only when the line holds something, so an item wider than the limit gets
                // a line to itself. With a pad of 2 and items like 1000 plus comma, sixteen fit:
                // the 16th ends at 2 + 89 + 1 + 5 = 97, a 17th would end at 103.
                if (!line.empty() && pad.size() + line.size() + 1 + item.size() > kWidth) {
                    out += pad + line + "\n";
                    line.clear();
                }
                line += (line.empty() ? "" : " ") + item;
            }
            // Never blank, since empty arrays have returned above.
            out += pad + line + "\n";
        } else {
            for (std::size_t i = 0; i < j.size(); ++i) {
                out += pad;
                const bool last = i + 1 == j.size();
                layout(out, j[i], indent + 2, 0, last ? 0 : 1, false);
                out += last ? "\n" : ",\n";
            }
        }
        out += std::string(indent, ' ') + "]";
        return;
    }
    out += "{\n";
    std::size_t i = 0;
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        const bool last = i + 1 == j.size();
        const std::string key = ojson(it.key()).dump() + ": ";
        out += pad + key;
        // The flag goes on only from the root and only to "nodes", so a scene's node list opens
        // even when none of its nodes has children.
        layout(out, it.value(), indent + 2, key.size(), last ? 0 : 1, root && it.key() == "nodes");
        out += last ? "\n" : ",\n";
    }
    out += std::string(indent, ' ') + "}";
}

}  // namespace

// project.json counts only at the top: scenes/project.json is a scene. The prefixes need the
// forward slashes that generic_string gives on every platform.
ContentKind contentKindOf(const std::filesystem::path& rel, const ojson& doc) {
    const std::string p = rel.generic_string();
    if (p == "project.json") return ContentKind::Project;
    if (rel.filename() == "sprites.json" && p.rfind("sprites/", 0) == 0) return ContentKind::SpriteSettings;
    if (p.rfind("scenes/", 0) == 0) return ContentKind::Scene;
    if (p.rfind("templates/", 0) == 0) return ContentKind::Template;
    if (p.rfind("animations/", 0) == 0)
        return doc.is_object() && doc.contains("clips") ? ContentKind::Controller : ContentKind::Clip;
    return ContentKind::Other;
}

std::string formatContent(const ojson& doc, ContentKind kind) {
    // Other keeps Any: such a file gets the same layout, with its keys sorted by name.
    Role role = Role::Any;
    switch (kind) {
        case ContentKind::Scene: role = Role::Scene; break;
        case ContentKind::Template: role = Role::Node; break;
        case ContentKind::Clip: role = Role::Clip; break;
        case ContentKind::Controller: role = Role::Controller; break;
        case ContentKind::Project: role = Role::Project; break;
        case ContentKind::SpriteSettings: role = Role::SpriteSettings; break;
        case ContentKind::Other: break;
    }
    std::string out;
    layout(out, canon(doc, role), 0, 0, 0, true);
    return out + "\n";
}

std::string formatContentText(std::string_view text, const std::filesystem::path& relativePath) {
    const ojson doc = parseOrderedJsonText(text);
    return formatContent(doc, contentKindOf(relativePath, doc));
}

std::vector<std::filesystem::path> contentJsonFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    if (!std::filesystem::is_directory(dir)) return out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(std::filesystem::relative(e.path(), dir));
    // Directory iteration has no specified order; sorting makes the list repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace playset
