#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/JsonText.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Ref.h"

namespace playset {

using json = nlohmann::json;

class Component;
class Engine;
class Node;
struct Sprite;
struct AudioClip;
struct Font;
struct AnimationController;

// A content error: which file (and where in it, when known), which node, which field, and what was
// wrong: "scenes/factory.json:120:9: /valve: Collider1.RequiredNode: no node at \"/Nowhere\"".
class LoadError : public std::runtime_error {
public:
    LoadError(std::string file, std::string nodePath, std::string field, std::string what, SourcePos pos = {});
    std::string file, nodePath, field, reason;
    SourcePos pos;
    // A load reports every problem it finds; the first is this error itself, the rest follow here,
    // and what() gives them all, one a line, so whoever prints the error shows every problem.
    std::vector<LoadError> more;
    const char* what() const noexcept override { return all_.empty() ? std::runtime_error::what() : all_.c_str(); }
    std::string everything() const { return what(); }
    // This problem's own line.
    std::string line() const { return std::runtime_error::what(); }
    // This problem without the others.
    LoadError alone() const { return LoadError(file, nodePath, field, reason, pos); }
    // The first error with the others attached.
    static LoadError withMore(const std::vector<LoadError>& all);

private:
    std::string all_;
};

// What loading needs besides the JSON: where references point, assets, and deferred fix-ups
// (references are resolved once the whole tree exists, so they may point forwards).
class LoadContext {
public:
    LoadContext(Engine& engine, std::string file) : engine(&engine), file(std::move(file)) {}
    // Files read before any engine exists (project.json) hold only plain values.
    explicit LoadContext(std::string file) : file(std::move(file)) {}
    Engine* engine = nullptr;
    Engine& engineRef() const {
        if (!engine) fail("a reference or an asset cannot be read here");
        return *engine;
    }
    std::string file;
    std::string nodePath;   // node being loaded, for messages
    std::string fieldName;  // field being loaded, for messages
    Node* currentNode = nullptr;
    Node* root = nullptr;   // root of the tree being loaded (scene loads: none)
    // Where values stood in the file (when it was read from one), and the value being read now.
    const SourceMap* source = nullptr;
    const void* at = nullptr;
    SourcePos position() const;
    // When set, a load records what is wrong here and goes on with the next field, component and
    // node, so that one run names every problem; the loader throws them all at the end.
    std::vector<LoadError>* problems = nullptr;

    // Resolves a node path: "/A/B" from the scene root (or the template root in a template),
    // "./A" and "../A" relative to the node that holds the field.
    using Fixup = std::function<void()>;
    void defer(Fixup f) { fixups.push_back(std::move(f)); }
    Node* resolvePath(const std::string& path, Node* from) const;
    [[noreturn]] void fail(const std::string& what) const {
        throw LoadError(file, nodePath, fieldName, what, position());
    }
    // Runs `step`; a LoadError it throws is recorded (when collecting) instead of ending the load.
    template <class F>
    void attempt(F&& step) {
        try {
            step();
        } catch (const LoadError& e) {
            if (!problems) throw;
            problems->push_back(e.alone());
            for (auto& m : e.more) problems->push_back(m);
        }
    }
    std::vector<Fixup> fixups;
    // Scene loads resolve absolute paths against these roots.
    std::vector<Node*> roots;
};

// Copying a subtree: references to objects inside the copied tree are re-pointed to the copy.
struct CopyContext {
    std::map<const Object*, Object*> remap;
    template <class T>
    Ref<T> map(const Ref<T>& r) const {
        T* t = r.get();
        if (!t) return r;
        auto it = remap.find(static_cast<const Object*>(t));
        if (it == remap.end()) return r;
        return Ref<T>(dynamic_cast<T*>(it->second));
    }
};

struct DumpContext {
    // Path of a node as dumps write it.
    std::function<std::string(const Node*)> pathOf;
};

// ------------------------------------------------------------------------------------------------
// Codecs: how one field type is read, written and copied. Specialised below for every type that
// behaviours use; structs with a static describe(Fields<S>&) are handled generically.
template <class V, class Enable = void>
struct FieldCodec;

template <class H>
struct FieldInfo {
    std::string name;
    std::function<void(H&, const json&, LoadContext&)> load;
    std::function<json(const H&, const DumpContext&)> dump;
    std::function<void(H&, const H&, CopyContext&)> copy;
};

// A member that content calls by name (button click bindings, animation events), with the
// optional argument the content gives: none, an int, a float or a string.
using MethodArg = std::variant<std::monostate, int, float, std::string>;
struct MethodInfo {
    enum class Arg { None, Int, Float, String };
    std::string name;
    Arg arg = Arg::None;
    // Throws std::invalid_argument when the argument cannot be what the member takes.
    std::function<void(Component&, const MethodArg&)> call;
};

namespace codec {
// A content number is just a number: the member's own parameter type decides.
inline int methodArgAs(const MethodArg& a, int*) {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a); f && *f == static_cast<float>(static_cast<int>(*f))) return static_cast<int>(*f);
    if (std::holds_alternative<std::monostate>(a)) return 0;
    throw std::invalid_argument("expects an int argument");
}
inline float methodArgAs(const MethodArg& a, float*) {
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
    if (std::holds_alternative<std::monostate>(a)) return 0.0f;
    throw std::invalid_argument("expects a float argument");
}
inline std::string methodArgAs(const MethodArg& a, std::string*) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (std::holds_alternative<std::monostate>(a)) return {};
    throw std::invalid_argument("expects a string argument");
}
}  // namespace codec

// The registration table of one class: a thin typed view over a list of type-erased entries.
// H is the holder type the entries take (Component for components, the struct itself for structs).
template <class T, class H = Component>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo<H>>& infos, std::vector<MethodInfo>* methods = nullptr)
        : infos_(infos), methods_(methods) {}

    // Registers a member that content may call by name: f.method("SelectAscene", &T::SelectAscene).
    // It takes nothing, or one int, float or string.
    template <class C>
    Fields& method(const char* name, void (C::*member)()) {
        static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
        return addMethod(name, MethodInfo::Arg::None, [member](Component& c, const MethodArg&) {
            (static_cast<T&>(c).*member)();
        });
    }
    template <class C, class A>
    Fields& method(const char* name, void (C::*member)(A)) {
        static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
        using P = std::remove_cv_t<std::remove_reference_t<A>>;
        static_assert(std::is_same_v<P, int> || std::is_same_v<P, float> || std::is_same_v<P, std::string>,
                      "content can pass only an int, a float or a string");
        constexpr auto kind = std::is_same_v<P, int>     ? MethodInfo::Arg::Int
                              : std::is_same_v<P, float> ? MethodInfo::Arg::Float
                                                         : MethodInfo::Arg::String;
        return addMethod(name, kind, [member](Component& c, const MethodArg& a) {
            (static_cast<T&>(c).*member)(codec::methodArgAs(a, static_cast<P*>(nullptr)));
        });
    }

    // Registers a member, optionally with its default (assigned when the table is built for a
    // fresh object; members usually carry their default as an initializer instead).
    template <class C, class V>
    Fields& field(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "member of an unrelated class");
        FieldInfo<H> info;
        info.name = name;
        info.load = [member](H& h, const json& j, LoadContext& ctx) {
            FieldCodec<V>::load(j, static_cast<T&>(h).*member, ctx);
        };
        info.dump = [member](const H& h, const DumpContext& ctx) {
            return FieldCodec<V>::dump(static_cast<const T&>(h).*member, ctx);
        };
        info.copy = [member](H& dst, const H& src, CopyContext& ctx) {
            FieldCodec<V>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, ctx);
        };
        for (auto& existing : infos_)
            if (existing.name == info.name) { existing = std::move(info); return *this; }
        infos_.push_back(std::move(info));
        return *this;
    }

    // Registers the fields of a base class (call first, so the base's fields come first).
    template <class B>
    void base() {
        static_assert(std::is_base_of_v<B, T>);
        Fields<B, H> view(infos_, methods_);
        B::describe(view);
    }

    std::vector<FieldInfo<H>>& infos() { return infos_; }

private:
    Fields& addMethod(const char* name, MethodInfo::Arg arg, std::function<void(Component&, const MethodArg&)> call) {
        static_assert(std::is_same_v<H, Component>, "only components have callable members");
        if (!methods_) return *this;
        MethodInfo info{name, arg, std::move(call)};
        for (auto& existing : *methods_)
            if (existing.name == info.name) { existing = std::move(info); return *this; }
        methods_->push_back(std::move(info));
        return *this;
    }
    std::vector<FieldInfo<H>>& infos_;
    std::vector<MethodInfo>* methods_ = nullptr;
};

// A struct type usable as a field: it declares `static void describe(Fields<S, S>&)`.
template <class S>
const std::vector<FieldInfo<S>>& structFields() {
    static const std::vector<FieldInfo<S>> table = [] {
        std::vector<FieldInfo<S>> infos;
        Fields<S, S> f(infos);
        S::describe(f);
        return infos;
    }();
    return table;
}

// ------------------------------------------------------------------------------------------------
// Registered component types.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo<Component>> fields;
    const FieldInfo<Component>* findField(const std::string& n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    std::vector<MethodInfo> methods;  // members content may call by name
    const MethodInfo* findMethod(const std::string& n) const {
        for (auto& m : methods)
            if (m.name == n) return &m;
        return nullptr;
    }
};

class ComponentTypes {
public:
    static ComponentTypes& instance();
    template <class T>
    const TypeInfo& add(const std::string& name) {
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->create = [] { return std::unique_ptr<Component>(Component::make<T>()); };
        Fields<T> f(info->fields, &info->methods);
        T::describe(f);
        return insert(std::move(info));
    }
    const TypeInfo* byName(const std::string& name) const;
    const TypeInfo* byType(std::type_index t) const;
    std::vector<std::string> names() const;

private:
    const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, const TypeInfo*> byType_;
};

// Registers a component type under its class name, once per program, from its source file.
#define PLAYSET_COMPONENT(T)                                                            \
    namespace {                                                                         \
    [[maybe_unused]] const ::playset::TypeInfo& playsetRegistered_##T =                 \
        ::playset::ComponentTypes::instance().add<T>(#T);                               \
    }

// ------------------------------------------------------------------------------------------------
// Codecs for the basic types.
namespace codec {
std::string typeName(const json& j);
// A number that a float holds as a finite value (1e39 would become infinity, which no physics,
// camera or tween can take). Fails otherwise.
double finiteNumber(const json& j, LoadContext& ctx);
}

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_same_v<V, bool>>> {
    static void load(const json& j, V& v, LoadContext& ctx) {
        if (!j.is_boolean()) ctx.fail("expected a bool, got " + codec::typeName(j));
        v = j.get<bool>();
    }
    static json dump(const V& v, const DumpContext&) { return v; }
    static void copy(V& d, const V& s, CopyContext&) { d = s; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static void load(const json& j, V& v, LoadContext& ctx) {
        if (!j.is_number_integer()) ctx.fail("expected an integer, got " + codec::typeName(j));
        // Checked before converting: 2147483648 must not wrap around to -2147483648.
        using L = std::numeric_limits<V>;
        const bool fits = j.is_number_unsigned()
                              ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(L::max())
                              : j.get<std::int64_t>() >= static_cast<std::int64_t>(L::min()) &&
                                    (std::is_unsigned_v<V> || j.get<std::int64_t>() <= static_cast<std::int64_t>(L::max()));
        if (!fits)
            ctx.fail("expected an integer from " + std::to_string(L::min()) + " to " + std::to_string(L::max()) +
                     ", got " + j.dump());
        v = j.get<V>();
    }
    static json dump(const V& v, const DumpContext&) { return v; }
    static void copy(V& d, const V& s, CopyContext&) { d = s; }
};

template <class V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static void load(const json& j, V& v, LoadContext& ctx) { v = static_cast<V>(codec::finiteNumber(j, ctx)); }
    static json dump(const V& v, const DumpContext&) { return v; }
    static void copy(V& d, const V& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static void load(const json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) ctx.fail("expected a string, got " + codec::typeName(j));
        v = j.get<std::string>();
    }
    static json dump(const std::string& v, const DumpContext&) { return v; }
    static void copy(std::string& d, const std::string& s, CopyContext&) { d = s; }
};

template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void load(const json& j, V& v, LoadContext& ctx);
    static json dump(const V& v, const DumpContext&) {
        json a = json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void copy(V& d, const V& s, CopyContext&) { d = s; }
};

namespace codec {
// Reads [x, y(, z(, w))] with at least `minCount` numbers; colours also take "#rrggbb(aa)".
void loadFloats(const json& j, float* out, int n, int minCount, LoadContext& ctx);
}

template <glm::length_t N>
void FieldCodec<glm::vec<N, float, glm::defaultp>>::load(const json& j, V& v, LoadContext& ctx) {
    codec::loadFloats(j, &v[0], N, N == 4 ? 3 : N, ctx);
}

template <class V>
struct FieldCodec<std::vector<V>> {
    static void load(const json& j, std::vector<V>& v, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected an array, got " + codec::typeName(j));
        // Loaded in place: deferred reference fix-ups hold the addresses of the elements.
        v.clear();
        v.resize(j.size());
        const std::string field = ctx.fieldName;
        const void* at = ctx.at;
        for (std::size_t i = 0; i < j.size(); ++i) {
            ctx.fieldName = field + "[" + std::to_string(i) + "]";
            ctx.at = &j[i];
            FieldCodec<V>::load(j[i], v[i], ctx);
        }
        ctx.fieldName = field;
        ctx.at = at;
    }
    static json dump(const std::vector<V>& v, const DumpContext& ctx) {
        json a = json::array();
        for (auto& e : v) a.push_back(FieldCodec<V>::dump(e, ctx));
        return a;
    }
    static void copy(std::vector<V>& d, const std::vector<V>& s, CopyContext& ctx) {
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i) FieldCodec<V>::copy(d[i], s[i], ctx);
    }
};

// Optional values: null is none.
template <class V>
struct FieldCodec<std::optional<V>> {
    static void load(const json& j, std::optional<V>& v, LoadContext& ctx) {
        if (j.is_null()) { v.reset(); return; }
        v.emplace();
        FieldCodec<V>::load(j, *v, ctx);
    }
    static json dump(const std::optional<V>& v, const DumpContext& ctx) { return v ? FieldCodec<V>::dump(*v, ctx) : json(); }
    static void copy(std::optional<V>& d, const std::optional<V>& s, CopyContext& ctx) {
        if (!s) { d.reset(); return; }
        d.emplace();
        FieldCodec<V>::copy(*d, *s, ctx);
    }
};

// Tables by name: a JSON object.
template <class V>
struct FieldCodec<std::map<std::string, V>> {
    static void load(const json& j, std::map<std::string, V>& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected an object, got " + codec::typeName(j));
        v.clear();
        const std::string field = ctx.fieldName;
        const void* at = ctx.at;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ctx.fieldName = field.empty() ? it.key() : field + "." + it.key();
            ctx.at = &it.value();
            FieldCodec<V>::load(it.value(), v[it.key()], ctx);
        }
        ctx.fieldName = field;
        ctx.at = at;
    }
    static json dump(const std::map<std::string, V>& v, const DumpContext& ctx) {
        json o = json::object();
        for (auto& [k, e] : v) o[k] = FieldCodec<V>::dump(e, ctx);
        return o;
    }
    static void copy(std::map<std::string, V>& d, const std::map<std::string, V>& s, CopyContext& ctx) {
        d.clear();
        for (auto& [k, e] : s) FieldCodec<V>::copy(d[k], e, ctx);
    }
};

// Structs with a describe(): JSON objects of their fields; absent fields keep their defaults.
template <class S>
struct FieldCodec<S, std::void_t<decltype(S::describe(std::declval<Fields<S, S>&>()))>> {
    static void load(const json& j, S& v, LoadContext& ctx) {
        if (!j.is_object()) ctx.fail("expected an object, got " + codec::typeName(j));
        const std::string field = ctx.fieldName;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo<S>* info = nullptr;
            for (auto& f : structFields<S>())
                if (f.name == it.key()) info = &f;
            const void* at = ctx.at;
            ctx.attempt([&] {
                ctx.fieldName = field.empty() ? it.key() : field + "." + it.key();
                ctx.at = &it.value();
                if (!info) ctx.fail("unknown field");
                info->load(v, it.value(), ctx);
            });
            ctx.at = at;
        }
        ctx.fieldName = field;
    }
    static json dump(const S& v, const DumpContext& ctx) {
        json o = json::object();
        for (auto& f : structFields<S>()) o[f.name] = f.dump(v, ctx);
        return o;
    }
    static void copy(S& d, const S& s, CopyContext& ctx) {
        for (auto& f : structFields<S>()) f.copy(d, s, ctx);
    }
};

// Enums declare their names with a specialisation of EnumNames.
template <class E>
struct EnumNames;  // static constexpr std::pair<E, const char*> values[] = {...};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void load(const json& j, E& v, LoadContext& ctx) {
        if (j.is_string()) {
            for (auto& [value, name] : EnumNames<E>::values)
                if (j.get<std::string>() == name) { v = value; return; }
            std::string names;
            for (auto& [value, name] : EnumNames<E>::values) names += (names.empty() ? "" : ", ") + std::string(name);
            ctx.fail("unknown value \"" + j.get<std::string>() + "\" (one of " + names + ")");
        }
        if (j.is_number_integer()) {
            for (auto& [value, name] : EnumNames<E>::values)
                if (static_cast<long long>(value) == j.get<long long>()) { v = value; return; }
            ctx.fail("unknown value " + j.dump());
        }
        ctx.fail("expected a name, got " + codec::typeName(j));
    }
    static json dump(const E& v, const DumpContext&) {
        for (auto& [value, name] : EnumNames<E>::values)
            if (value == v) return name;
        return static_cast<long long>(v);
    }
    static void copy(E& d, const E& s, CopyContext&) { d = s; }
};

// References to nodes: a path (see LoadContext::resolvePath), "template:NAME" for a template in
// content/templates, or null. Components: the node's path, optionally "PATH#Type".
namespace codec {
// Resolves now (templates) or schedules the resolution (paths); `assign` receives the node.
void loadNodeRef(const json& j, LoadContext& ctx, std::function<void(Node*, const std::string& typeName)> assign);
json dumpObjectRef(const Node* node, const std::string& typeName, const DumpContext& ctx);
Component* findComponentByTypeName(Node* node, const std::string& typeName);
}

template <>
struct FieldCodec<Ref<Node>> {
    static void load(const json& j, Ref<Node>& v, LoadContext& ctx) {
        v.reset();
        codec::loadNodeRef(j, ctx, [&v](Node* n, const std::string&) { v = Ref<Node>(n); });
    }
    static json dump(const Ref<Node>& v, const DumpContext& ctx) { return codec::dumpObjectRef(v.get(), "", ctx); }
    static void copy(Ref<Node>& d, const Ref<Node>& s, CopyContext& ctx) { d = ctx.map(s); }
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static void load(const json& j, Ref<T>& v, LoadContext& ctx) {
        v.reset();
        const std::string file = ctx.file, nodePath = ctx.nodePath, field = ctx.fieldName;
        const SourcePos pos = ctx.position();
        codec::loadNodeRef(j, ctx, [&v, file, nodePath, field, pos](Node* n, const std::string& typeName) {
            T* found = nullptr;
            if (!typeName.empty())
                found = dynamic_cast<T*>(codec::findComponentByTypeName(n, typeName));
            else
                found = n->getComponent<T>();
            if (!found)
                throw LoadError(file, nodePath, field,
                                "node " + n->path() + " has no matching component" +
                                    (typeName.empty() ? "" : " " + typeName),
                                pos);
            v = Ref<T>(found);
        });
    }
    static json dump(const Ref<T>& v, const DumpContext& ctx) {
        T* t = v.get();
        return codec::dumpObjectRef(t ? t->node() : nullptr, t ? t->typeName() : "", ctx);
    }
    static void copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) { d = ctx.map(s); }
};

}  // namespace playset
