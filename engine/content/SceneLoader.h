#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Fields.h"

namespace playset {

class Engine;
class Node;

// Builds node trees from scene and template JSON. A build either succeeds whole or throws a
// LoadError and leaves nothing behind; nothing built runs until the engine commits it.
//
// A node: {"name", "tag", "layer", "active", "position", "rotation", "scale",
//          "components": [{"type": "SpriteRenderer", "enabled": true, <fields>...}],
//          "children": [...]}
// or a template copy: {"template": "cone", <any of the above>}, whose "components" entries
// override the fields of the copy's own components of that type, the n-th entry the n-th
// component (or add one), and whose
// "children" are added to the copy's.
class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}
    // {"name": "Factory", "nodes": [...]}
    std::vector<Node*> buildScene(const json& scene, const std::string& file, std::string& sceneName);
    Node* loadTemplate(const std::filesystem::path& file, const std::string& label);

private:
    Node* buildNode(const json& j, Node* parent, LoadContext& ctx, const std::string& parentPath,
                    std::vector<Node*>& created);
    Component* loadComponent(Node* node, const json& j, LoadContext& ctx, const std::vector<Component*>& claimed);
    void applyNodeFields(Node* node, const json& j, LoadContext& ctx);
    Engine& engine_;
};

}  // namespace playset
