/*
 * Builds detached node trees from parsed scene or template JSON. Both entry points suspend the
 * engine's lifecycle, build through buildNode, run the fixups once the nodes exist, and then
 * either return the result or discard the roots made and throw. buildNode creates or copies a node
 * and hands it to fillNode, which sets its fields and components and calls buildNode again for
 * children; overrides reach fillNode through applyOverride. One LoadContext travels through all of
 * this, holding the current place for messages, the problems found and the fixups. Work wrapped in
 * attempt fails alone, so one pass can report several problems.
 */
#include "engine/content/SceneLoader.h"

#include <set>

#include "engine/Engine.h"

namespace playset {

namespace {
// A key must be listed here as well as handled below: buildNode rejects an unlisted one before it
// creates the node.
const std::set<std::string> kNodeKeys = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                         "components", "children", "template", "overrides"};
// What an override may change on a child of a copy: everything but its name and place in the tree.
const std::set<std::string> kOverrideKeys = {"tag", "layer", "active", "position", "rotation", "scale",
                                             "components", "children"};

// Starts from the fallback, so a component that is not read keeps its value. For a rotation, whose
// fallback is zero, a plain 45 gives (0, 0, 45).
Vec3 readVec3(const json& j, LoadContext& ctx, Vec3 fallback) {
    if (j.is_number()) {  // a plain z angle
        float z = 0.0f;
        FieldCodec<float>::load(j, z, ctx);
        return Vec3(fallback.x, fallback.y, z);
    }
    Vec3 v = fallback;
    codec::loadFloats(j, &v[0], 3, 2, ctx);
    return v;
}

// Counts instead of setting a flag, so a template loaded in the middle of a scene build does not
// end the scene's suspension. The destructor also lowers the count when a build throws.
struct Suspend {
    explicit Suspend(int& counter) : c(counter) { ++c; }
    ~Suspend() { --c; }
    int& c;
};

// Sets what a message says about where the loader stands, and restores it afterwards.
struct Where {
    LoadContext& ctx;
    std::string nodePath, fieldName;
    const void* at;
    Node* currentNode;
    // Copies the place on construction. The destructor puts it back during unwinding too, so after
    // a failed entry its next sibling does not start from a stale path.
    explicit Where(LoadContext& c) : ctx(c), nodePath(c.nodePath), fieldName(c.fieldName), at(c.at), currentNode(c.currentNode) {}
    ~Where() {
        ctx.nodePath = nodePath;
        ctx.fieldName = fieldName;
        ctx.at = at;
        ctx.currentNode = currentNode;
    }
};
}  // namespace

std::vector<Node*> SceneLoader::buildScene(const json& scene, const std::string& file, std::string& sceneName,
                                           const SourceMap* source) {
    LoadContext ctx(engine_, file);
    ctx.source = source;
    // These checks run outside attempt, so the first failure ends the build before any node
    // exists. They also guard the later lookups: indexing a const json object with a missing key
    // is undefined.
    if (!scene.is_object()) ctx.fail("a scene is a JSON object with \"name\" and \"nodes\"");
    if (!scene.contains("name") || !scene["name"].is_string()) ctx.fail("the scene has no \"name\" string");
    if (!scene.contains("nodes") || !scene["nodes"].is_array()) ctx.fail("the scene has no \"nodes\" array");
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "name" && it.key() != "nodes") {
            ctx.at = &it.value();
            ctx.fail("unknown scene key \"" + it.key() + "\"");
        }
    sceneName = scene["name"].get<std::string>();

    Suspend suspend(engine_.lifecycleSuspended_);
    std::vector<Node*> roots;
    // Differs from roots when buildNode throws after making its node: that node is recorded here
    // but never reaches roots, and the cleanup must still find it.
    std::vector<Node*> created;
    std::vector<LoadError> problems;
    ctx.problems = &problems;
    try {
        for (const json& n : scene["nodes"])
            ctx.attempt([&] { roots.push_back(buildNode(n, nullptr, ctx, "", created)); });
        // Fixups wait until the whole forest is built and ctx.roots is set, so they can depend on
        // nodes that come later in the file.
        ctx.roots = roots;
        ctx.nodePath.clear();
        ctx.fieldName.clear();
        for (auto& f : ctx.fixups) ctx.attempt(f);
        // Thrown inside the try on purpose: the handler below then discards the trees that did get
        // built, while the lifecycle is still suspended.
        if (!problems.empty()) throw LoadError::withMore(problems);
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
    // ctx keeps pointers into these two locals, so the fixups have to run before this function
    // returns.
    SourceMap source;
    json j;
    try {
        j = parseJsonText(text, &source);
    } catch (const JsonSyntaxError& e) {
        throw LoadError(label, "", "", "not valid JSON: " + e.reason, e.pos);
    }
    ctx.source = &source;
    if (!j.is_object()) ctx.fail("a template is one node object");
    Suspend suspend(engine_.lifecycleSuspended_);
    std::vector<Node*> created;
    std::vector<LoadError> problems;
    ctx.problems = &problems;
    Node* root = nullptr;
    try {
        // Not wrapped in attempt, unlike a scene's nodes: without its one root a template has
        // nothing more to check, so the error goes straight to the cleanup.
        root = buildNode(j, nullptr, ctx, "", created);
        ctx.roots = {root};
        ctx.root = root;
        ctx.nodePath.clear();
        ctx.fieldName.clear();
        for (auto& f : ctx.fixups) ctx.attempt(f);
        if (!problems.empty()) throw LoadError::withMore(problems);
    } catch (...) {
        for (Node* r : created) engine_.discardUnborn(r);
        throw;
    }
    // Masters never run and are never found; they are only copied.
    root->walk([](Node* n) { n->isPrefab_ = true; });
    return root;
}

// Checks the keys, makes the node, links it to its parent, fills it and applies overrides last. An
// error in the node's own shape leaves by exception for the caller's attempt, while errors in
// single fields, components, children or overrides are collected and the rest goes on.
Node* SceneLoader::buildNode(const json& j, Node* parent, LoadContext& ctx, const std::string& parentPath,
                             std::vector<Node*>& created) {
    Where where(ctx);
    ctx.fieldName.clear();
    ctx.at = &j;
    if (!j.is_object()) {
        ctx.nodePath = parentPath;
        ctx.fail("a node is a JSON object");
    }
    std::string name;
    if (j.contains("name")) {
        if (!j["name"].is_string()) { ctx.nodePath = parentPath + "/?"; ctx.fail("\"name\" is not a string"); }
        name = j["name"].get<std::string>();
    }
    // Used in messages: "Cup" under "/Table" becomes "/Table/Cup". A template copy may leave out
    // its name and then shows as "?".
    const std::string path = parentPath + "/" + (name.empty() ? "?" : name);
    ctx.nodePath = path;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!kNodeKeys.count(it.key())) {
            ctx.at = &it.value();
            ctx.fail("unknown node key \"" + it.key() + "\"");
        }

    Node* node = nullptr;
    const bool copied = j.contains("template");
    if (copied) {
        ctx.at = &j["template"];
        if (!j["template"].is_string()) ctx.fail("\"template\" is not a template name");
        const std::string templateName = j["template"].get<std::string>();
        // Both tests come before templateNode, so it is asked only for a known template that is
        // not itself still being loaded. Otherwise a template that contains itself would recurse.
        if (!engine_.hasTemplate(templateName)) ctx.fail("no template \"" + templateName + "\"");
        if (engine_.templateInProgress(templateName))
            ctx.fail("the template contains itself: " + engine_.templateChain(templateName));
        Node* master = engine_.templateNode(templateName);
        node = engine_.instantiate(master, nullptr);
        // Without a "name" the copy keeps the one that instantiate gave it.
        if (!name.empty()) node->name = name;
    } else {
        if (name.empty()) ctx.fail("a node needs a \"name\"");
        if (j.contains("overrides")) {
            ctx.at = &j["overrides"];
            ctx.fail("\"overrides\" change the children of a template copy: this node has no \"template\"");
        }
        node = engine_.createNode(name, nullptr);
    }
    // Built detached; the caller's commit attaches the finished tree.
    engine_.detach(node);
    // Only parentless nodes enter created. A child hangs on its parent, so the cleanup makes one
    // call for each tree and not one for each node.
    if (parent) {
        node->parent_ = parent;
        parent->children_.push_back(node);
    } else {
        created.push_back(node);
    }
    // Comes before the overrides, so their paths are looked up when children added by this same
    // entry are already attached.
    fillNode(node, j, ctx, path, copied, created);

    if (j.contains("overrides")) {
        ctx.nodePath = path;
        ctx.fieldName.clear();
        ctx.at = &j["overrides"];
        if (!j["overrides"].is_object())
            ctx.fail("\"overrides\" is an object from child paths to what changes there, got " + codec::typeName(j["overrides"]));
        // nlohmann's json iterates keys in sorted order, so "Lid" is applied before "Lid/Knob"
        // whatever their order in the file.
        for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it)
            ctx.attempt([&] { applyOverride(node, it.key(), it.value(), ctx, path, created); });
    }
    return node;
}

// Node fields, components and added children, shared by nodes and the targets of overrides.
void SceneLoader::fillNode(Node* node, const json& j, LoadContext& ctx, const std::string& path, bool copied,
                           std::vector<Node*>& created) {
    ctx.nodePath = path;
    applyNodeFields(node, j, ctx);
    if (j.contains("components")) {
        ctx.fieldName.clear();
        ctx.at = &j["components"];
        // Throws out of fillNode, so after a wrong shape here the node's children and overrides
        // are not read.
        if (!j["components"].is_array()) ctx.fail("\"components\" is not an array");
        for (const json& c : j["components"]) {
            // Set again on each pass, so that every entry starts from this node's place.
            ctx.nodePath = path;
            ctx.currentNode = node;
            ctx.attempt([&] { loadComponent(node, c, ctx, copied); });
        }
    }
    if (j.contains("children")) {
        ctx.nodePath = path;
        ctx.fieldName.clear();
        ctx.at = &j["children"];
        if (!j["children"].is_array()) ctx.fail("\"children\" is not an array");
        for (const json& c : j["children"]) ctx.attempt([&] { buildNode(c, node, ctx, path, created); });
    }
}

// Validates the path and all the keys before it changes the target, so a rejected override leaves
// the child as it was.
void SceneLoader::applyOverride(Node* copyRoot, const std::string& rel, const json& o, LoadContext& ctx,
                                const std::string& rootPath, std::vector<Node*>& created) {
    Where where(ctx);
    ctx.nodePath = rootPath;
    ctx.fieldName = "overrides." + rel;
    ctx.at = &o;
    bool inside = !rel.empty() && rel[0] != '/';
    // Walks the parts between slashes. "Lid/Knob" gives "Lid", then "Knob", and at becomes 9, past
    // the size of 8. The test is <= so that "Lid/" yields a last, empty part and is refused.
    for (std::size_t at = 0; inside && at <= rel.size();) {
        const std::size_t slash = std::min(rel.find('/', at), rel.size());
        const std::string part = rel.substr(at, slash - at);
        inside = !part.empty() && part != "." && part != "..";
        at = slash + 1;
    }
    if (!inside) ctx.fail("an override names a child by its path below the copy, such as \"Cream\" or \"Lid/Knob\"");
    Node* target = copyRoot->find(rel);
    if (!target) ctx.fail("the copy has no child \"" + rel + "\"");
    if (!o.is_object()) ctx.fail("expected an object of what changes, got " + codec::typeName(o));
    const std::string path = rootPath + "/" + rel;
    ctx.nodePath = path;
    ctx.fieldName.clear();
    for (auto it = o.begin(); it != o.end(); ++it)
        if (!kOverrideKeys.count(it.key())) {
            ctx.at = &it.value();
            ctx.fail("an override cannot change \"" + it.key() + "\"" +
                     (it.key() == "name" ? " (paths elsewhere would no longer reach the child)" : ""));
        }
    // Passes copied as true, because the target belongs to a template copy: component entries edit
    // what it has before adding anything.
    fillNode(target, o, ctx, path, true, created);
}

void SceneLoader::applyNodeFields(Node* node, const json& j, LoadContext& ctx) {
    // Runs apply only for a key that is present, in an attempt of its own, so a bad tag does not
    // keep the position from being checked.
    auto field = [&](const char* key, auto&& apply) {
        if (!j.contains(key)) return;
        ctx.attempt([&] {
            ctx.fieldName = key;
            ctx.at = &j[key];
            apply(j[key]);
        });
    };
    field("tag", [&](const json& t) {
        if (!t.is_string()) ctx.fail("expected a string, got " + codec::typeName(t));
        node->tag = t.get<std::string>();
    });
    field("layer", [&](const json& l) {
        if (l.is_string()) {
            const int idx = engine_.project().layerIndex(l.get<std::string>());
            if (idx < 0) ctx.fail("unknown collision layer \"" + l.get<std::string>() + "\"");
            node->layer = idx;
        } else if (l.is_number_integer() && l.get<long long>() >= 0 && l.get<long long>() < 32) {
            node->layer = l.get<int>();
        } else {
            ctx.fail("expected a layer name or 0..31");
        }
    });
    field("active", [&](const json& a) {
        if (!a.is_boolean()) ctx.fail("expected a bool, got " + codec::typeName(a));
        node->activeSelf_ = a.get<bool>();
    });
    // Falls back to the current position, so on a copy a z that is not given stays as the template
    // had it.
    field("position", [&](const json& p) { node->setLocalPosition(readVec3(p, ctx, node->localPosition())); });
    field("rotation", [&](const json& r) { node->setLocalEulerAngles(readVec3(r, ctx, Vec3(0.0f))); });
    field("scale", [&](const json& s) {
        // Needs its own branch, since readVec3 would put a plain number in z alone: 2 means (2, 2,
        // 2) here, not (1, 1, 2).
        if (s.is_number()) {
            float k = 1.0f;
            FieldCodec<float>::load(s, k, ctx);
            node->setLocalScale(Vec3(k));
        } else {
            node->setLocalScale(readVec3(s, ctx, Vec3(1.0f)));
        }
    });
    ctx.fieldName.clear();
}

// Picks the component to change, or adds one, then loads each remaining key as a field. A
// component added here stays on the node even if some of its fields fail.
void SceneLoader::loadComponent(Node* node, const json& j, LoadContext& ctx, bool copied) {
    Where where(ctx);
    ctx.fieldName.clear();
    ctx.at = &j;
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        ctx.fail("a component is an object with a \"type\" string");
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* type = ComponentTypes::instance().byName(typeName);
    if (!type) ctx.fail("unknown component type \"" + typeName + "\"");

    // On a template copy an entry changes the copy's own component of its type; elsewhere it adds one.
    std::vector<Component*> ofType;
    // Matches the exact type in the order of the node's list, which is the order "index" counts
    // in.
    for (auto& existing : node->components_)
        if (existing->typeInfo() == type) ofType.push_back(existing.get());
    Component* c = nullptr;
    if (j.contains("index")) {
        ctx.fieldName = typeName + ".index";
        ctx.at = &j["index"];
        const json& i = j["index"];
        if (!copied) ctx.fail("\"index\" picks a component of a template copy: this node is not one");
        if (!i.is_number_integer() || i.get<long long>() < 0)
            ctx.fail("expected the count (from 0) among the copy's " + typeName + " components, got " + i.dump());
        // With two SpriteRenderers on the copy, index 1 picks the second and index 2 fails. An
        // index never adds a component.
        if (i.get<long long>() >= static_cast<long long>(ofType.size()))
            ctx.fail("the copy has " + std::to_string(ofType.size()) + " " + typeName + " component" +
                     (ofType.size() == 1 ? "" : "s") + ", so there is no index " + i.dump());
        c = ofType[static_cast<std::size_t>(i.get<long long>())];
    } else if (copied && !ofType.empty()) {
        // Two entries of one type without "index" therefore both change the first component; the
        // later one wins where their fields overlap.
        c = ofType.front();
    }
    // On a node that is not a copy nothing has been picked, so repeated entries of one type add
    // several components.
    if (!c) c = engine_.addComponent(node, type->create(), type);

    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "type" || it.key() == "index") continue;
        ctx.attempt([&] {
            ctx.fieldName = typeName + "." + it.key();
            ctx.at = &it.value();
            // Handled ahead of the type's field table, so "enabled" works for every component
            // type.
            if (it.key() == "enabled") {
                if (!it.value().is_boolean()) ctx.fail("expected a bool, got " + codec::typeName(it.value()));
                c->enabled_ = it.value().get<bool>();
                return;
            }
            const FieldInfo<Component>* f = type->findField(it.key());
            if (!f) ctx.fail("unknown field");
            ctx.currentNode = node;
            f->load(*c, it.value(), ctx);
        });
    }
    ctx.fieldName.clear();
}

}  // namespace playset
