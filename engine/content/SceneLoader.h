#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "engine/content/Fields.h"

namespace playset {

class Engine;
class Node;

// Builds node trees from scene and template JSON. A build either succeeds whole or throws a
// LoadError (with every problem found attached) and leaves nothing behind; nothing built runs until
// the engine commits it.
//
// A node: {"name", "tag", "layer", "active", "position", "rotation", "scale",
//          "components": [{"type": "SpriteRenderer", "enabled": true, <fields>...}],
//          "children": [...]}
// A copy of a template (in a scene, or as the root of a template file: a variant of that template):
//   {"template": "factory_fruit", <any of the keys above>,
//    "overrides": {"Cream": {"active": false, "components": [{"type": "SpriteRenderer", "index": 1, ...}]}}}
// On a copy, a "components" entry changes the copy's own component of that type: the first, or the
// one "index" counts to among those of its type (from 0); a type the copy lacks is added. "overrides"
// reaches the copy's children by their path below it, with the same keys ("children" adds children
// there). "children" adds children to the copy. A template that contains itself, directly or through
// others, is an error.
class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}
    // {"name": "Factory", "nodes": [...]}; `source` maps values to their place in the file.
    std::vector<Node*> buildScene(const json& scene, const std::string& file, std::string& sceneName,
                                  const SourceMap* source = nullptr);
    Node* loadTemplate(const std::filesystem::path& file, const std::string& label);

private:
    Node* buildNode(const json& j, Node* parent, LoadContext& ctx, const std::string& parentPath,
                    std::vector<Node*>& created);
    void loadComponent(Node* node, const json& j, LoadContext& ctx, bool copied);
    void applyNodeFields(Node* node, const json& j, LoadContext& ctx);
    void applyOverride(Node* copyRoot, const std::string& rel, const json& o, LoadContext& ctx,
                       const std::string& rootPath, std::vector<Node*>& created);
    void fillNode(Node* node, const json& j, LoadContext& ctx, const std::string& path, bool copied,
                  std::vector<Node*>& created);
    Engine& engine_;
};

}  // namespace playset
