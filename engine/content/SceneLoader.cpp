#include "engine/content/SceneLoader.h"

#include <algorithm>
#include <set>

#include "engine/Engine.h"

namespace playset {

namespace {
const std::set<std::string> kNodeKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                         "scale", "components", "children", "template"};

Vec3 readVec3(const json& j, LoadContext& ctx, Vec3 fallback) {
    if (j.is_number()) return Vec3(fallback.x, fallback.y, j.get<float>());  // a plain z angle
    Vec3 v = fallback;
    codec::loadFloats(j, &v[0], 3, 2, ctx);
    return v;
}

struct Suspend {
    explicit Suspend(int& counter) : c(counter) { ++c; }
    ~Suspend() { --c; }
    int& c;
};
}  // namespace

std::vector<Node*> SceneLoader::buildScene(const json& scene, const std::string& file, std::string& sceneName) {
    LoadContext ctx(engine_, file);
    if (!scene.is_object()) ctx.fail("a scene is a JSON object with \"name\" and \"nodes\"");
    if (!scene.contains("name") || !scene["name"].is_string()) ctx.fail("the scene has no \"name\" string");
    if (!scene.contains("nodes") || !scene["nodes"].is_array()) ctx.fail("the scene has no \"nodes\" array");
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "name" && it.key() != "nodes") ctx.fail("unknown scene key \"" + it.key() + "\"");
    sceneName = scene["name"].get<std::string>();

    Suspend suspend(engine_.lifecycleSuspended_);
    std::vector<Node*> roots;
    std::vector<Node*> created;
    try {
        for (const json& n : scene["nodes"]) {
            Node* r = buildNode(n, nullptr, ctx, "", created);
            roots.push_back(r);
        }
        ctx.roots = roots;
        ctx.nodePath.clear();
        ctx.fieldName.clear();
        for (auto& f : ctx.fixups) f();
    } catch (...) {
        for (Node* r : created) engine_.discardUnborn(r);
        throw;
    }
    return roots;
}

Node* SceneLoader::loadTemplate(const std::filesystem::path& file, const std::string& label) {
    LoadContext ctx(engine_, label);
    std::string text;
    try {
        text = readFileBytes(file);
    } catch (const std::exception&) {
        ctx.fail("no such template");
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) ctx.fail("not valid JSON");
    if (!j.is_object()) ctx.fail("a template is one node object");
    Suspend suspend(engine_.lifecycleSuspended_);
    std::vector<Node*> created;
    Node* root = nullptr;
    try {
        root = buildNode(j, nullptr, ctx, "", created);
        ctx.roots = {root};
        ctx.root = root;
        for (auto& f : ctx.fixups) f();
    } catch (...) {
        for (Node* r : created) engine_.discardUnborn(r);
        throw;
    }
    // Masters never run and are never found; they are only copied.
    root->walk([](Node* n) { n->isPrefab_ = true; });
    return root;
}

Node* SceneLoader::buildNode(const json& j, Node* parent, LoadContext& ctx, const std::string& parentPath,
                             std::vector<Node*>& created) {
    ctx.fieldName.clear();
    if (!j.is_object()) {
        ctx.nodePath = parentPath;
        ctx.fail("a node is a JSON object");
    }
    std::string name;
    if (j.contains("name")) {
        if (!j["name"].is_string()) { ctx.nodePath = parentPath + "/?"; ctx.fail("\"name\" is not a string"); }
        name = j["name"].get<std::string>();
    }
    const std::string path = parentPath + "/" + (name.empty() ? "?" : name);
    ctx.nodePath = path;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kNodeKeys.count(it.key())) ctx.fail("unknown node key \"" + it.key() + "\"");

    Node* node = nullptr;
    if (j.contains("template")) {
        if (!j["template"].is_string()) ctx.fail("\"template\" is not a template name");
        const std::string templateName = j["template"].get<std::string>();
        if (!engine_.hasTemplate(templateName)) ctx.fail("no template \"" + templateName + "\"");
        Node* master = engine_.templateNode(templateName);
        node = engine_.instantiate(master, nullptr);
        if (!name.empty()) node->name = name;
    } else {
        if (name.empty()) ctx.fail("a node needs a \"name\"");
        node = engine_.createNode(name, nullptr);
    }
    // Built detached; the caller's commit attaches the finished tree.
    engine_.detach(node);
    if (parent) {
        node->parent_ = parent;
        parent->children_.push_back(node);
    } else {
        created.push_back(node);
    }
    applyNodeFields(node, j, ctx);

    if (j.contains("components")) {
        if (!j["components"].is_array()) ctx.fail("\"components\" is not an array");
        std::vector<Component*> claimed;  // the entries met so far, each on its own component
        for (const json& c : j["components"]) {
            ctx.nodePath = path;
            ctx.currentNode = node;
            claimed.push_back(loadComponent(node, c, ctx, claimed));
        }
    }
    if (j.contains("children")) {
        ctx.nodePath = path;
        if (!j["children"].is_array()) ctx.fail("\"children\" is not an array");
        for (const json& c : j["children"]) buildNode(c, node, ctx, path, created);
    }
    return node;
}

void SceneLoader::applyNodeFields(Node* node, const json& j, LoadContext& ctx) {
    if (j.contains("tag")) {
        ctx.fieldName = "tag";
        if (!j["tag"].is_string()) ctx.fail("expected a string, got " + codec::typeName(j["tag"]));
        node->tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
        ctx.fieldName = "layer";
        const json& l = j["layer"];
        if (l.is_string()) {
            const int idx = engine_.project().layerIndex(l.get<std::string>());
            if (idx < 0) ctx.fail("unknown collision layer \"" + l.get<std::string>() + "\"");
            node->layer = idx;
        } else if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) {
            node->layer = l.get<int>();
        } else {
            ctx.fail("expected a layer name or 0..31");
        }
    }
    if (j.contains("active")) {
        ctx.fieldName = "active";
        if (!j["active"].is_boolean()) ctx.fail("expected a bool, got " + codec::typeName(j["active"]));
        node->activeSelf_ = j["active"].get<bool>();
    }
    if (j.contains("position")) {
        ctx.fieldName = "position";
        node->setLocalPosition(readVec3(j["position"], ctx, node->localPosition()));
    }
    if (j.contains("rotation")) {
        ctx.fieldName = "rotation";
        node->setLocalEulerAngles(readVec3(j["rotation"], ctx, Vec3(0.0f)));
    }
    if (j.contains("scale")) {
        ctx.fieldName = "scale";
        const json& s = j["scale"];
        node->setLocalScale(s.is_number() ? Vec3(s.get<float>()) : readVec3(s, ctx, Vec3(1.0f)));
    }
    ctx.fieldName.clear();
}

Component* SceneLoader::loadComponent(Node* node, const json& j, LoadContext& ctx,
                                      const std::vector<Component*>& claimed) {
    ctx.fieldName.clear();
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        ctx.fail("a component is an object with a \"type\" string");
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = ComponentTypes::instance().byName(typeName);
    if (!type) ctx.fail("unknown component type \"" + typeName + "\"");

    // The n-th entry of a type sets the n-th component of that type a template copy brought
    // along; entries beyond those (and every entry of a plain node) add their own component.
    Component* c = nullptr;
    for (auto& existing : node->components_)
        if (existing->typeInfo() == type &&
            std::find(claimed.begin(), claimed.end(), existing.get()) == claimed.end()) {
            c = existing.get();
            break;
        }
    if (!c) c = engine_.addComponent(node, type->create(), type);

    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type") continue;
        ctx.fieldName = typeName + "." + it.key();
        if (it.key() == "enabled") {
            if (!it.value().is_boolean()) ctx.fail("expected a bool, got " + codec::typeName(it.value()));
            c->enabled_ = it.value().get<bool>();
            continue;
        }
        const FieldInfo<Component>* f = type->findField(it.key());
        if (!f) ctx.fail("unknown field");
        ctx.currentNode = node;
        f->load(*c, it.value(), ctx);
    }
    ctx.fieldName.clear();
    return c;
}

}  // namespace playset
