/*
 * Collects the state of nodes and scene into a JSON tree and renders it with a writer of its own.
 * A scene dump walks every root depth first and dumps each node; the text functions then run the
 * tree through the same recursive writer, either indented or on one line. The ordered JSON type
 * keeps keys as they were inserted, so the order of the assignments here is the order in the
 * output, and moving one changes every dump. Script expectations look fields up in the same node
 * dumps, so key names matter there too.
 */
#include "app/SceneDump.h"

#include <charconv>
#include <cmath>
#include <span>

#include "engine/Engine.h"
#include "game/persistence/SaveFile.h"

namespace playset {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Field dumps come from the registry as plain json (keys sorted); keep that order.
ordered_json ordered(const json& j) {
    // Rebuilds the value recursively. Signed, unsigned and floating numbers each go through their
    // own type, so a large unsigned value does not wrap and an integer does not turn into a float.
    switch (j.type()) {
        case json::value_t::object: {
            ordered_json o = ordered_json::object();
            for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = ordered(it.value());
            return o;
        }
        case json::value_t::array: {
            ordered_json a = ordered_json::array();
            for (auto& e : j) a.push_back(ordered(e));
            return a;
        }
        case json::value_t::null: return nullptr;
        case json::value_t::boolean: return j.get<bool>();
        case json::value_t::number_integer: return j.get<std::int64_t>();
        case json::value_t::number_unsigned: return j.get<std::uint64_t>();
        case json::value_t::number_float: return j.get<double>();
        case json::value_t::string: return j.get<std::string>();
        // Binary and discarded values have no form in a dump and become null.
        default: return nullptr;
    }
}

ordered_json vec(const Vec3& v) { return ordered_json::array({v.x, v.y, v.z}); }

// Gives the layer's name, or its number when the project names no such layer. If two names share
// an index, the first one in iteration order wins.
ordered_json layerOf(const Engine& engine, int layer) {
    for (auto& [name, index] : engine.project().layers)
        if (index == layer) return name;
    return layer;
}

// Puts a node ahead of its children and siblings in their order, which gives the hierarchy order
// of the dump.
void walkAll(const Node* n, std::vector<const Node*>& out) {
    out.push_back(n);
    for (const Node* c : n->children()) walkAll(c, out);
}

// Returns finished JSON text, so NaN and the infinities, which JSON has no number for, already
// carry their quotes. The float 0.1 is stored as the double 0.10000000149011612; it survives the
// cast to float and back and prints as 0.1. A whole value such as 2.0 prints as 2.
std::string number(double d) {
    if (std::isnan(d)) return "\"NaN\"";
    if (std::isinf(d)) return d > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buf[64];
    const float f = static_cast<float>(d);
    // Most values are floats that went through a double: print the float, not its double digits.
    auto [end, ec] = static_cast<double>(f) == d ? std::to_chars(buf, buf + sizeof buf, f)
                                                 : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, end);
}

bool plain(const ordered_json& j) { return !j.is_object() && !j.is_array(); }

// indent < 0 writes everything on one line.
void write(std::string& out, const ordered_json& j, int indent) {
    // indent is the column of the line the value starts on. The caller has already written that
    // line's spaces and the key, so only inner lines and the closing bracket are indented here.
    switch (j.type()) {
        case ordered_json::value_t::object: {
            if (j.empty()) {
                out += "{}";
                return;
            }
            if (indent < 0) {
                out += "{";
                bool first = true;
                for (auto it = j.begin(); it != j.end(); ++it) {
                    if (!first) out += ", ";
                    first = false;
                    // Wrapping the key in a JSON string lets the library escape it. The replace
                    // handler puts a substitute character for invalid UTF-8, where the default
                    // would throw.
                    out += ordered_json(it.key()).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
                    out += ": ";
                    write(out, it.value(), -1);
                }
                out += "}";
                return;
            }
            out += "{\n";
            bool first = true;
            for (auto it = j.begin(); it != j.end(); ++it) {
                if (!first) out += ",\n";
                first = false;
                out.append(static_cast<std::size_t>(indent + 2), ' ');
                out += ordered_json(it.key()).dump(-1, ' ', false, ordered_json::error_handler_t::replace);
                out += ": ";
                write(out, it.value(), indent + 2);
            }
            out += "\n";
            out.append(static_cast<std::size_t>(indent), ' ');
            out += "}";
            return;
        }
        case ordered_json::value_t::array: {
            if (j.empty()) {
                out += "[]";
                return;
            }
            // Up to 8 numbers, booleans or nulls stay on one line, such as [1, 2.5, 0]. One string
            // or nested value in the list gives each entry its own line.
            bool allPlain = j.size() <= 8;
            for (auto& e : j) allPlain = allPlain && plain(e) && !e.is_string();
            if (allPlain || indent < 0) {
                out += "[";
                for (std::size_t i = 0; i < j.size(); ++i) {
                    if (i) out += ", ";
                    // indent is passed on unchanged: the entries are either plain, where it has no
                    // effect, or it is negative and keeps nested values on this line.
                    write(out, j[i], indent);
                }
                out += "]";
                return;
            }
            out += "[\n";
            for (std::size_t i = 0; i < j.size(); ++i) {
                if (i) out += ",\n";
                out.append(static_cast<std::size_t>(indent + 2), ' ');
                write(out, j[i], indent + 2);
            }
            out += "\n";
            out.append(static_cast<std::size_t>(indent), ' ');
            out += "]";
            return;
        }
        // Only floats need the shortest float form; integers, strings, booleans and null are left
        // to the library.
        case ordered_json::value_t::number_float: out += number(j.get<double>()); return;
        default: out += j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); return;
    }
}

}  // namespace

ordered_json dumpNode(const Engine& engine, const Node& n) {
    // Field dumpers get this callback to write a reference to a node as its path.
    DumpContext ctx;
    ctx.pathOf = [](const Node* x) { return x->path(); };
    ordered_json o = ordered_json::object();
    o["path"] = n.path();
    o["name"] = n.name;
    o["tag"] = n.tag;
    o["layer"] = layerOf(engine, n.layer);
    o["activeSelf"] = n.activeSelf();
    o["activeInHierarchy"] = n.activeInHierarchy();
    // A root has no parent and gets null, so the key is there for every node.
    o["parent"] = n.parent() ? ordered_json(n.parent()->path()) : ordered_json(nullptr);
    o["localPosition"] = vec(n.localPosition());
    o["position"] = vec(n.position());
    o["localEulerAngles"] = vec(n.localEulerAngles());
    o["eulerAngles"] = vec(n.eulerAngles());
    o["localScale"] = vec(n.localScale());
    o["lossyScale"] = vec(n.lossyScale());
    ordered_json comps = ordered_json::array();
    for (auto& c : n.components()) {
        ordered_json co = ordered_json::object();
        const TypeInfo* type = c->typeInfo();
        // A component without type information is still listed, with an empty fields object.
        // lookupField in the script code reads type and fields of every component without checking
        // that they exist.
        co["type"] = type ? type->name : std::string("(unregistered)");
        co["enabled"] = c->enabled();
        ordered_json fields = ordered_json::object();
        if (type)
            for (auto& f : type->fields) fields[f.name] = ordered(f.dump(*c, ctx));
        co["fields"] = std::move(fields);
        comps.push_back(std::move(co));
    }
    o["components"] = std::move(comps);
    return o;
}

ordered_json dumpScene(Engine& engine) {
    ordered_json d = ordered_json::object();
    // Inner braces that each start with a string make the library build an object here, not a list
    // of lists.
    d["scene"] = {{"name", engine.activeSceneName()}, {"buildIndex", engine.activeSceneIndex()}};
    d["frame"] = engine.time().frameCount();
    d["time"] = engine.time().time();
    d["screen"] = {{"width", engine.screen().width}, {"height", engine.screen().height}};
    // Without a main camera the key stays and holds null, which keeps the layout of all dumps
    // alike.
    if (Camera* cam = engine.mainCamera()) {
        ordered_json c = ordered_json::object();
        c["path"] = cam->node()->path();
        c["position"] = vec(cam->node()->position());
        c["orthographicSize"] = cam->orthographicSize;
        c["aspect"] = cam->effectiveAspect();
        d["camera"] = std::move(c);
    } else {
        d["camera"] = nullptr;
    }
    std::vector<const Node*> all;
    // Inactive nodes are included, as nothing here filters on the active state.
    for (Node* r : engine.roots()) walkAll(r, all);
    ordered_json nodes = ordered_json::array();
    for (const Node* n : all) nodes.push_back(dumpNode(engine, *n));
    d["nodes"] = std::move(nodes);
    ordered_json log = ordered_json::array();
    for (auto& line : engine.log().lines()) log.push_back(line);
    d["log"] = std::move(log);
    return d;
}

std::string dumpText(const ordered_json& dump) {
    std::string out;
    write(out, dump, 0);
    out += "\n";
    return out;
}

std::string dumpInline(const ordered_json& value) {
    std::string out;
    write(out, value, -1);
    return out;
}

// On failure returns false with the reason in error; on success error is left as it was. The
// directory test comes first to give a plain message.
bool writeTextFile(const std::filesystem::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        error = file.string() + " is a directory";
        return false;
    }
    // Views the text's own bytes without a copy, so text has to stay unchanged until the write
    // returns.
    auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    auto done = persistence::writeFileAtomically(file, bytes);
    if (!done) {
        error = done.error().describe();
        return false;
    }
    return true;
}

}  // namespace playset
