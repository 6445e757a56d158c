/*
 * Holds the shared parts of loading fields from JSON: building error messages, reading numbers,
 * vectors and colours, and turning path strings into nodes. Node paths are handled in two steps:
 * loadNodeRef checks the form at once but defers the lookup, which then goes through
 * LoadContext::resolvePath. dumpObjectRef writes references back as paths. Component types sit in
 * one process-wide registry, searched by name or by C++ type.
 */
#include "engine/content/Fields.h"

#include "engine/Engine.h"

namespace playset {

// The base is initialised before the members, so the message reads the strings before they are
// moved away. A full one looks like scenes/a.json:12:5: Root/Lamp: position: reason; an empty node
// or field and a line of 0 are left out.
LoadError::LoadError(std::string f, std::string n, std::string fld, std::string w, SourcePos p)
    : std::runtime_error([&] {
          std::string m = f.empty() ? "<scene>" : f;
          if (p.line > 0) m += ":" + std::to_string(p.line) + ":" + std::to_string(p.column);
          if (!n.empty()) m += ": " + n;
          if (!fld.empty()) m += ": " + fld;
          return m + ": " + w;
      }()),
      file(std::move(f)), nodePath(std::move(n)), field(std::move(fld)), reason(std::move(w)), pos(p) {}

// `all` must not be empty. The first error becomes the main one, the others go into `more`, and
// all_ joins the lines of all of them.
LoadError LoadError::withMore(const std::vector<LoadError>& all) {
    LoadError first = all.front().alone();
    if (all.size() == 1) return first;
    first.more.assign(all.begin() + 1, all.end());
    first.all_ = first.line();
    for (auto& m : first.more) first.all_ += "\n" + m.line();
    return first;
}

SourcePos LoadContext::position() const {
    if (!source || !at) return {};
    auto it = source->find(at);
    return it == source->end() ? SourcePos{} : it->second;
}

Node* LoadContext::resolvePath(const std::string& path, Node* from) const {
    if (path.empty()) return nullptr;
    if (path[0] == '/') {
        std::string_view p(path);
        p.remove_prefix(1);
        auto slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        // Roots may share a name, so a failed search under one goes on to the next. For /A/B/C the
        // root must be called A, and B/C is sought below it.
        for (Node* r : roots) {
            if (r->name != first) continue;
            if (slash == std::string_view::npos) return r;
            if (Node* n = r->find(p.substr(slash + 1))) return n;
        }
        return nullptr;
    }
    if (path[0] == '.' && from) return from->find(path);
    return nullptr;
}

ComponentTypes& ComponentTypes::instance() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static ComponentTypes types;
    return types;
}

const TypeInfo& ComponentTypes::insert(std::unique_ptr<TypeInfo> info) {
    const TypeInfo& ref = *info;
    // byName_ owns the info and byType_ only points to it. Moving the unique_ptr leaves the object
    // where it is, so this pointer and `ref` stay valid.
    byType_[info->type] = info.get();
    byName_[info->name] = std::move(info);
    return ref;
}

const TypeInfo* ComponentTypes::byName(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentTypes::byType(std::type_index t) const {
    auto it = byType_.find(t);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentTypes::names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : byName_) out.push_back(n);
    return out;
}

namespace codec {

std::string typeName(const json& j) {
    switch (j.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "a bool";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "an integer";
        case json::value_t::number_float: return "a number";
        case json::value_t::string: return "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a value";
    }
}

double finiteNumber(const json& j, LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number, got " + typeName(j));
    const double d = j.get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    // The negated range also refuses NaN. The limit is float's although a double is returned,
    // because loadFloats narrows the result: 1e39 would not fit.
    if (!(d >= -kMax && d <= kMax))
        ctx.fail("the number " + j.dump() + " is too large (a float holds up to about 3.4e38)");
    return d;
}

void loadFloats(const json& j, float* out, int n, int minCount, LoadContext& ctx) {
    if (n == 4 && j.is_string()) {
        // "#rrggbb" or "#rrggbbaa"
        const std::string s = j.get<std::string>();
        const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"" + s + "\"");
        // "#ff8000" gives 1, 128/255, 0 and alpha 1, because a fourth pair would start at index 7,
        // past the end. The digit check above keeps stoi from throwing.
        for (int i = 0; i < 4; ++i)
            out[i] = (1 + 2 * i < static_cast<int>(s.size())) ? std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.0f : 1.0f;
        return;
    }
    if (!j.is_array()) ctx.fail("expected an array of " + std::to_string(n) + " numbers, got " + typeName(j));
    const int count = static_cast<int>(j.size());
    if (count < minCount || count > n)
        ctx.fail("expected " + std::to_string(minCount) + (minCount == n ? "" : " to " + std::to_string(n)) +
                 " numbers, got " + std::to_string(count));
    for (int i = 0; i < n; ++i) {
        if (i < count) {
            if (!j[i].is_number()) ctx.fail("expected numbers, got " + typeName(j[i]));
            out[i] = static_cast<float>(finiteNumber(j[i], ctx));
        } else {
            // Numbers left out become 0, but a missing fourth becomes 1: [1, 0, 0] read as a
            // colour is opaque.
            out[i] = (n == 4 && i == 3) ? 1.0f : 0.0f;
        }
    }
}

void loadNodeRef(const json& j, LoadContext& ctx, std::function<void(Node*, const std::string&)> assign) {
    // Null is accepted, but assign is not called, so the target keeps what it had.
    if (j.is_null()) return;
    if (!j.is_string()) ctx.fail("expected a node path, got " + typeName(j));
    std::string s = j.get<std::string>();
    std::string typeName;
    // "./Arm#Sprite" splits into the path "./Arm" and the type name "Sprite".
    if (auto hash = s.find('#'); hash != std::string::npos) {
        typeName = s.substr(hash + 1);
        s = s.substr(0, hash);
    }
    if (s.rfind("template:", 0) == 0) {
        const std::string name = s.substr(9);
        if (!ctx.engineRef().hasTemplate(name)) ctx.fail("no template \"" + name + "\"");
        // A template naming one that is still being built (itself, or one that contains it) would
        // have to exist before it is finished.
        if (ctx.engineRef().templateInProgress(name))
            ctx.fail("\"template:" + name + "\" names a template that is being built from this one: " +
                     ctx.engineRef().templateChain(name));
        Node* t = ctx.engineRef().templateNode(name);
        assign(t, typeName);
        return;
    }
    if (s.empty() || (s[0] != '/' && s[0] != '.'))
        ctx.fail("a node path starts with \"/\" (from the root) or \".\" (from this node): \"" + s + "\"");
    // The lookup waits, so a path may name a node that is not built yet. The context can move on
    // meanwhile, so file, node path, field and position are copied now for the error. The context
    // and `from` are held by pointer and must outlive the deferred step.
    LoadContext* c = &ctx;
    Node* from = ctx.currentNode;
    const std::string file = ctx.file, nodePath = ctx.nodePath, field = ctx.fieldName;
    const SourcePos pos = ctx.position();
    ctx.defer([c, from, s, typeName, file, nodePath, field, pos, assign = std::move(assign)] {
        Node* n = c->resolvePath(s, from);
        if (!n) throw LoadError(file, nodePath, field, "no node at \"" + s + "\"", pos);
        assign(n, typeName);
    });
}

// A null node becomes JSON null, which loadNodeRef accepts. pathOf, when set, replaces the node's
// own path.
json dumpObjectRef(const Node* node, const std::string& typeName, const DumpContext& ctx) {
    if (!node) return nullptr;
    std::string p = ctx.pathOf ? ctx.pathOf(node) : node->path();
    if (!typeName.empty()) p += "#" + typeName;
    return p;
}

// With several components of the same type the first one wins; null when there is none.
Component* findComponentByTypeName(Node* node, const std::string& typeName) {
    for (auto& c : node->components())
        if (c->typeName() == typeName) return c.get();
    return nullptr;
}

}  // namespace codec
}  // namespace playset
