#pragma once
// The state of a running scene as JSON, for scripts, bug reports and diffs. Keys come in a
// fixed order and numbers in their shortest exact form, so two dumps of equal states are
// byte-identical and unequal ones diff line by line.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace playset {

class Engine;
class Node;

// One node: path, name, tag, layer, activeSelf, activeInHierarchy, parent, localPosition,
// position, localEulerAngles, eulerAngles, localScale, lossyScale, components (type, enabled,
// fields by the field registry; references as paths).
nlohmann::ordered_json dumpNode(const Engine& engine, const Node& node);

// The whole scene: scene name and build index, frame and time, screen, camera, every node
// (active or not, hierarchy order) and the log lines since the start.
nlohmann::ordered_json dumpScene(Engine& engine);

// The text of a dump: two-space indents, short arrays of plain values on one line, floats in the
// shortest form that reads back to the same float, NaN and infinities as strings. Ends with "\n".
std::string dumpText(const nlohmann::ordered_json& dump);

// The same on one line, for messages ("[1, 2.5, 0]").
std::string dumpInline(const nlohmann::ordered_json& value);

// Writes text so that `file` holds the old content or the whole new one, never half a file.
bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& error);

}  // namespace playset
