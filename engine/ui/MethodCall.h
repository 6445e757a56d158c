#pragma once
#include <string>

#include "engine/content/Fields.h"

namespace playset {

class Log;

// Calls a member registered with Fields::method on the components of a node. `method` is
// "Member" (every component on the node that has it, in component order) or "Type.Member"
// (only components of that registered type). Returns how many were called; a wrong argument
// or a missing member is logged as an error naming `who`.
int callMethod(Node& node, const std::string& method, const MethodArg& arg, const std::string& who);

// A call authored in content: a member of a component on a target node, with an optional argument.
//   {"target": "/Menu", "method": "NextSceneCalling.SelectAscene", "arg": 3}
// The target and member are checked when the scene loads.
struct MethodCall {
    Ref<Node> target;
    std::string method;
    MethodArg arg;
    void invoke(const std::string& who) const;
};

namespace codec {
// Reads "arg": absent/null -> none, integer -> int, other number -> float, string -> string.
MethodArg loadMethodArg(const json& j, LoadContext& ctx);
json dumpMethodArg(const MethodArg& a);
// Whether some registered component type has a member of that name ("Member" or "Type.Member").
bool methodExistsOn(const Node& node, const std::string& method);
}  // namespace codec

template <>
struct FieldCodec<MethodCall> {
    static void load(const json& j, MethodCall& v, LoadContext& ctx);
    static json dump(const MethodCall& v, const DumpContext& ctx);
    static void copy(MethodCall& d, const MethodCall& s, CopyContext& ctx) {
        d.target = ctx.map(s.target);
        d.method = s.method;
        d.arg = s.arg;
    }
};

}  // namespace playset
