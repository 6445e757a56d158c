/*
 * Finds members by name on a node's components and calls them with an optional argument, and reads
 * and writes such calls as JSON. Loading stores target, name and argument, then defers the check
 * that the member exists; invoking later hands the stored values to callMethod. The deferred check
 * and the call both go through forEachReceiver, so a name is matched by one rule at load time and
 * at run time.
 */
#include "engine/ui/MethodCall.h"

#include "engine/Engine.h"

namespace playset {

namespace {

// "Type.Member" -> ("Type", "Member"); "Member" -> ("", "Member").
std::pair<std::string, std::string> splitMethod(const std::string& method) {
    // The last dot splits, so "A.B.C" gives type "A.B" and member "C".
    const auto dot = method.rfind('.');
    if (dot == std::string::npos) return {"", method};
    return {method.substr(0, dot), method.substr(dot + 1)};
}

template <class F>
void forEachReceiver(const Node& node, const std::string& method, F&& f) {
    const auto [type, member] = splitMethod(method);
    for (auto& c : node.components()) {
        const TypeInfo* info = c->typeInfo();
        // An empty type lets every registered component through; otherwise the whole name must be
        // equal.
        if (!info || (!type.empty() && info->name != type)) continue;
        if (const MethodInfo* m = info->findMethod(member)) f(*c, *m);
    }
}

}  // namespace

int callMethod(Node& node, const std::string& method, const MethodArg& arg, const std::string& who) {
    // Receivers are gathered first: a call may add or remove components on the node.
    std::vector<std::pair<Ref<Component>, const MethodInfo*>> receivers;
    forEachReceiver(node, method, [&](Component& c, const MethodInfo& m) { receivers.emplace_back(&c, &m); });
    if (receivers.empty()) {
        node.engine().log().error(who + ": no component on " + node.path() + " has a member \"" + method + "\"");
        return 0;
    }
    int called = 0;
    for (auto& [ref, m] : receivers) {
        Component* c = ref.get();
        // An earlier call in this loop may have destroyed the component; it is then skipped and
        // not counted.
        if (!c) continue;
        // A receiver that rejects the argument is logged and the rest still run: three receivers
        // with one rejection return 2. Other exceptions pass through and end the loop.
        try {
            m->call(*c, arg);
            ++called;
        } catch (const std::invalid_argument& e) {
            node.engine().log().error(who + ": " + c->typeName() + "." + m->name + " " + e.what());
        }
    }
    return called;
}

void MethodCall::invoke(const std::string& who) const {
    Node* n = target.get();
    if (!n) {
        // The target was destroyed since the scene loaded: nothing to call, as with any lost listener.
        return;
    }
    callMethod(*n, method, arg, who);
}

namespace codec {

MethodArg loadMethodArg(const json& j, LoadContext& ctx) {
    if (j.is_null()) return std::monostate{};
    // Must come before is_number, which is true for integers as well: 3 becomes an int, 3.0 a
    // float.
    if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        // Tested while still 64 bits wide, so 2147483648 fails instead of wrapping to a negative
        // int.
        if (v < INT32_MIN || v > INT32_MAX) ctx.fail("argument out of the int range");
        return static_cast<int>(v);
    }
    if (j.is_number()) return static_cast<float>(finiteNumber(j, ctx));
    if (j.is_string()) return j.get<std::string>();
    ctx.fail("an argument is an int, a float or a string, got " + typeName(j));
}

json dumpMethodArg(const MethodArg& a) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    // No argument becomes null, which loadMethodArg reads back as none.
    return nullptr;
}

bool methodExistsOn(const Node& node, const std::string& method) {
    bool found = false;
    forEachReceiver(node, method, [&](Component&, const MethodInfo&) { found = true; });
    return found;
}

}  // namespace codec

void FieldCodec<MethodCall>::load(const json& j, MethodCall& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a call {\"target\", \"method\", \"arg\"}, got " + codec::typeName(j));
    // Unknown keys are errors, so a misspelt "args" is reported and not silently dropped.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "method" && it.key() != "arg")
            ctx.fail("unknown key \"" + it.key() + "\" in a call");
    if (!j.contains("method") || !j["method"].is_string() || j["method"].get<std::string>().empty())
        ctx.fail("a call needs a \"method\" name");
    v.method = j["method"].get<std::string>();
    v.arg = codec::loadMethodArg(j.value("arg", json()), ctx);
    v.target.reset();
    if (j.contains("target") && !j["target"].is_null()) {
        FieldCodec<Ref<Node>>::load(j["target"], v.target, ctx);
    } else {
        v.target = Ref<Node>(ctx.currentNode);  // no target: the node that holds the call
    }
    // Checked once every node and component of the file exists (after the target is resolved).
    const std::string file = ctx.file, nodePath = ctx.nodePath, field = ctx.fieldName;
    // The deferred check keeps this raw address, so the call must not move in memory before the
    // check runs. The strings are copied because ctx may describe another field by then.
    MethodCall* call = &v;
    ctx.defer([call, file, nodePath, field] {
        Node* n = call->target.get();
        // A target that resolved to none passes unchecked; invoke does nothing for it.
        if (n && !codec::methodExistsOn(*n, call->method))
            throw LoadError(file, nodePath, field,
                            "no component on " + n->path() + " has a member \"" + call->method + "\"");
    });
}

json FieldCodec<MethodCall>::dump(const MethodCall& v, const DumpContext& ctx) {
    json o = json::object();
    o["target"] = FieldCodec<Ref<Node>>::dump(v.target, ctx);
    o["method"] = v.method;
    // The key is left out when there is no argument, and load treats an absent key as none.
    if (!std::holds_alternative<std::monostate>(v.arg)) o["arg"] = codec::dumpMethodArg(v.arg);
    return o;
}

}  // namespace playset
