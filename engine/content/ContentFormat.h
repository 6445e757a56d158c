#pragma once
// The one layout of every content file, so that any two authors (and any tool) write a change the
// same way and every diff is reviewable:
//
// - two-space indents; a value that fits on its line (100 columns) is written on one line, with
//   ", " between elements and ": " after keys: vectors, colours, short components, leaf nodes;
// - a node that has children, and the root of every file, are always opened up;
// - an array of plain values too long for one line is filled across lines;
// - keys in a fixed order: nodes "name", "template", "tag", "layer", "active", "position",
//   "rotation", "scale", "components", "overrides", "children"; components "type", "index",
//   "enabled", then their fields in the order the component registers them; clips, tracks, keys,
//   events, controllers, project.json and sprite settings in the order their own tables give;
//   the keys of field structs and keys nothing knows by name, after the known ones;
// - numbers in the shortest form that reads back to the same value; the file ends with a newline.
//
// Formatting changes no meaning: the same file loads into the same scene before and after.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace playset {

enum class ContentKind { Scene, Template, Clip, Controller, Project, SpriteSettings, Other };

// What a file under the content directory is, from its place (and, under animations/, its keys).
ContentKind contentKindOf(const std::filesystem::path& relativePath, const nlohmann::ordered_json& doc);

// The canonical text of a document.
std::string formatContent(const nlohmann::ordered_json& doc, ContentKind kind);

// Parses (throws JsonSyntaxError) and formats.
std::string formatContentText(std::string_view text, const std::filesystem::path& relativePath);

// Every .json file below `dir`, sorted, as paths relative to it.
std::vector<std::filesystem::path> contentJsonFiles(const std::filesystem::path& dir);

}  // namespace playset
