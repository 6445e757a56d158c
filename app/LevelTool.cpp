/*
 * Converts level files between their binary form and an editable JSON text, in both directions.
 * Dumping reads a record and prints it through levelToJson; writing parses JSON with
 * levelFromJson, encodes the record and only then writes the file. The two directions mirror each
 * other: floats, including NaN bit patterns, come back with the same bits, and a null string stays
 * distinct from an empty one. While JSON is being read, a wrong value is thrown as Invalid and
 * turned into an Error result at the edge of levelFromJson, so the commands deal with results
 * only.
 */
#include "app/LevelTool.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "game/persistence/SaveFile.h"

namespace playset {

using persistence::Error;
using persistence::MyLevelData;
using persistence::Result;
using nlohmann::json;

namespace {

// The one NaN bit pattern written as plain "NaN"; readFloat turns that word back into exactly
// these bits.
constexpr std::uint32_t kQuietNaN = 0x7FC00000u;
constexpr std::uintmax_t kMaxJsonBytes = std::uintmax_t{1} << 30;

// ---------------------------------------------------------------------------------------------
// Record -> JSON

std::string floatText(float f) {
    // JSON has no NaN, and comparing floats cannot tell one NaN from another, so the raw bits
    // decide the text. 0x7FC00000 becomes "NaN", while 0xFFC00000 becomes "NaN(0xFFC00000)" and
    // keeps its sign bit when read back.
    const auto bits = std::bit_cast<std::uint32_t>(f);
    if (std::isnan(f)) {
        if (bits == kQuietNaN) return "\"NaN\"";
        char buf[32];
        std::snprintf(buf, sizeof buf, "\"NaN(0x%08X)\"", static_cast<unsigned>(bits));
        return buf;
    }
    if (std::isinf(f)) return f > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back to the same float, so
    // 0.1f is written as 0.1 and not as a long decimal tail. The buffer is larger than any such
    // text, so the error code is not looked at.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, end);
    // A bare "-0" or "3" would read back as an integer: keep it visibly a float.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

std::string stringText(const std::string& s) {
    // With the replace handler, bytes that are not valid UTF-8 come out as the replacement
    // character; the default handler would throw in the middle of a dump.
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Writes one member as a single line, with `element` turning each value into JSON text. `last`
// leaves out the comma after the bracket, which JSON does not allow before the closing brace.
template <class Vec, class Fn>
void list(std::string& out, std::string_view name, const Vec& values, Fn&& element, bool last = false) {
    out += "  \"";
    out += name;
    out += "\": [";
    bool first = true;
    for (const auto& v : values) {
        if (!first) out += ", ";
        first = false;
        out += element(v);
    }
    out += last ? "]\n" : "],\n";
}

// ---------------------------------------------------------------------------------------------
// JSON -> record

struct Invalid {
    std::string message;
};

// Leaves the readers from any depth; levelFromJson catches it. Because it never returns, readFloat
// can end on a call to it without a return value.
[[noreturn]] void invalid(std::string message) { throw Invalid{std::move(message)}; }

// Builds a DOM like nlohmann's own parser, but converts each float from its text directly to
// a 32-bit float (decimal -> double -> float can round twice) and refuses duplicate keys.
class ExactFloatSax : public nlohmann::json_sax<json> {
public:
    json root;
    // Set by a callback just before it returns false, which stops the parse; levelFromJson reports
    // it.
    std::string error;

    bool null() override { return add(nullptr); }
    bool boolean(bool v) override { return add(v); }
    bool number_integer(number_integer_t v) override { return add(v); }
    bool number_unsigned(number_unsigned_t v) override { return add(v); }
    bool number_float(number_float_t, const string_t& text) override {
        // The double the parser offers is ignored in favour of the text. For
        // 1.00000005960464477540 the nearest double lies exactly halfway between two floats and
        // would then round down to 1.0; read directly, the text gives the next float up, about
        // 1.0000001.
        float f = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
        // For example 1e39, which a double holds easily but which is beyond the largest float,
        // about 3.4e38.
        if (ec == std::errc::result_out_of_range) {
            error = "number " + text + " is out of the range of a 32-bit float";
            return false;
        }
        if (ec != std::errc() || end != text.data() + text.size()) {
            error = "number " + text + " cannot be read as a float";
            return false;
        }
        // The DOM stores doubles. Widening a float is exact, so readFloat can narrow it again
        // without changing a bit.
        return add(static_cast<double>(f));
    }
    bool string(string_t& v) override { return add(v); }
    bool binary(binary_t&) override {
        error = "binary values are not JSON";
        return false;
    }
    bool start_object(std::size_t) override { return open(json::object()); }
    bool key(string_t& k) override {
        // A key arrives only while an object is open, so the top of the stack is that object.
        // Refusing the second use matters because place would otherwise overwrite the first value
        // silently.
        if (stack_.back()->contains(k)) {
            error = "key \"" + k + "\" appears twice";
            return false;
        }
        key_ = k;
        return true;
    }
    bool end_object() override {
        stack_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error = ex.what();
        return false;
    }

private:
    // Stores a value where the parse currently stands: as the root, at the end of the open array,
    // or under the last key of the open object. It returns the stored value's address so that open
    // can descend into it.
    json* place(json v) {
        if (stack_.empty()) {
            root = std::move(v);
            return &root;
        }
        json& top = *stack_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        json& slot = top[key_];
        slot = std::move(v);
        return &slot;
    }
    bool add(json v) {
        place(std::move(v));
        return true;
    }
    bool open(json v) {
        // The container is stored while still empty and then filled in place. Its address stays
        // good because its parent receives nothing more until it is closed; an array that later
        // grows moves only children that are already closed.
        stack_.push_back(place(std::move(v)));
        return true;
    }

    std::vector<json*> stack_;
    // Used up as soon as the value is placed, so the keys of a nested object may overwrite it.
    std::string key_;
};

// What a wrong value was, for messages: scalars as written, containers by kind only (a
// nested value may be huge or deep, and printing it would recurse through all of it).
std::string shown(const json& v) {
    if (v.is_structured()) return std::string(v.is_array() ? "an array" : "an object");
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string at(std::string_view name, std::size_t i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

float readFloat(const json& v, const std::string& where) {
    if (v.is_number_float()) return static_cast<float>(v.get<double>());  // exact: it was parsed as a float
    if (v.is_number_integer()) {
        // The library keeps non-negative integers as unsigned, so values above the signed 64-bit
        // range have to be fetched by this route. Either way the integer is rounded to a float
        // only once.
        if (v.is_number_unsigned()) return static_cast<float>(v.get<std::uint64_t>());
        return static_cast<float>(v.get<std::int64_t>());
    }
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if (s == "NaN") return std::bit_cast<float>(kQuietNaN);
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
        // Fifteen characters are "NaN(0x", eight hex digits and ")". Parsing must end exactly at
        // the bracket, so a stray letter among the digits is refused, and the bits must really be
        // a NaN: "NaN(0x3F800000)" is 1.0 and is refused.
        if (s.size() == 15 && s.compare(0, 6, "NaN(0x") == 0 && s.back() == ')') {
            std::uint32_t bits = 0;
            auto [end, ec] = std::from_chars(s.data() + 6, s.data() + 14, bits, 16);
            if (ec == std::errc() && end == s.data() + 14 && std::isnan(std::bit_cast<float>(bits)))
                return std::bit_cast<float>(bits);
        }
        invalid(where + ": \"" + s + "\" is not a float (the strings allowed are \"NaN\", \"NaN(0xXXXXXXXX)\", "
                                     "\"Infinity\" and \"-Infinity\")");
    }
    invalid(where + ": expected a number, found " + std::string(v.type_name()));
}

std::int32_t readInt(const json& v, const std::string& where) {
    // Tests how the number was written, not its value: 3 passes and 3.0 is refused, because the
    // parser stored it as a float.
    if (!v.is_number_integer()) invalid(where + ": expected an integer, found " + shown(v));
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        // Compared while still unsigned, since a huge value could turn negative in a signed type
        // and slip past the limit. 2147483647 passes and 2147483648 does not.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            invalid(where + ": " + shown(v) + " does not fit a 32-bit signed integer");
        return static_cast<std::int32_t>(u);
    }
    auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
        invalid(where + ": " + shown(v) + " does not fit a 32-bit signed integer");
    return static_cast<std::int32_t>(i);
}

const json& arrayMember(const json& root, std::string_view name) {
    // recordFromJson has already made sure that the member exists. A missing one would throw the
    // library's own exception here, which levelFromJson does not catch.
    const json& v = root.at(std::string(name));
    if (!v.is_array()) invalid(std::string(name) + ": expected an array, found " + std::string(v.type_name()));
    return v;
}

template <class Fn>
void readList(const json& root, std::string_view name, Fn&& element) {
    const json& a = arrayMember(root, name);
    // Each element is handed its place as well, such as "CameraList[2]" for the third entry of a
    // list of that name, so a message can point at the exact value.
    for (std::size_t i = 0; i < a.size(); ++i) element(a[i], at(name, i));
}

MyLevelData recordFromJson(const json& root) {
    if (!root.is_object()) invalid("expected a JSON object with the members of MyLevelData");
    for (const auto& [key, value] : root.items()) {
        bool known = false;
        for (auto name : persistence::kMyLevelDataMembers) known = known || name == key;
        // The outfits member is accepted here but left out of the test for missing members below,
        // which makes it the one optional member.
        known = known || key == persistence::kMyLevelDataOutfitsMember;
        if (!known) invalid("unknown member \"" + key + "\"");
    }
    for (auto name : persistence::kMyLevelDataMembers)
        if (!root.contains(std::string(name))) invalid("member \"" + std::string(name) + "\" is missing");

    // The lambdas below append, so the lists have to start empty; their lengths then come from the
    // JSON alone.
    MyLevelData d(0, 0, 0, 0, 0);
    // Members are picked by position, here and in levelToJson. Changing the order of this table
    // means changing the indexes in both functions, or values would end up under the wrong name.
    const auto& names = persistence::kMyLevelDataMembers;
    auto floats = [&](std::string_view name, std::vector<float>& out) {
        readList(root, name, [&](const json& v, const std::string& where) { out.push_back(readFloat(v, where)); });
    };
    auto ints = [&](std::string_view name, std::vector<std::int32_t>& out) {
        readList(root, name, [&](const json& v, const std::string& where) { out.push_back(readInt(v, where)); });
    };
    auto bools = [&](std::string_view name, std::vector<bool>& out) {
        readList(root, name, [&](const json& v, const std::string& where) {
            if (!v.is_boolean()) invalid(where + ": expected true or false, found " + shown(v));
            out.push_back(v.get<bool>());
        });
    };
    floats(names[0], d.arrayOfPositionsX);
    floats(names[1], d.arrayOfPositionsY);
    floats(names[2], d.arrayOfPositionsZ);
    floats(names[3], d.arrayOfLocalScaleX);
    ints(names[4], d.arrayOfBaseSortingOrder);
    // Null becomes an empty optional and "" a present but empty string, so the two stay apart when
    // the level is written.
    readList(root, names[5], [&](const json& v, const std::string& where) {
        if (v.is_null())
            d.arrayOfSortingLayerName.emplace_back();
        else if (v.is_string())
            d.arrayOfSortingLayerName.emplace_back(v.get<std::string>());
        else
            invalid(where + ": expected a string or null, found " + shown(v));
    });
    bools(names[6], d.arrayOfIsAllowToDrag);
    bools(names[7], d.arrayOfActiveStatus);
    ints(names[8], d.arrayOfGeneratorObjectUsed);
    bools(names[9], d.arrayOfSwitcherObjectsUsed);
    ints(names[10], d.arrayOfStateChangerObjectsUsed);
    readList(root, names[11], [&](const json& v, const std::string& where) {
        // Exactly two members, both of the expected names, leaves no room for an extra one. The
        // test must also come before the reads below, because indexing a const object with an
        // absent key is undefined.
        if (!v.is_object() || v.size() != 2 || !v.contains("childIndex") || !v.contains("parentIndex"))
            invalid(where + ": expected {\"childIndex\": ..., \"parentIndex\": ...}, found " + shown(v));
        d.arrayOfStructure.push_back({readInt(v["childIndex"], where + ".childIndex"),
                                      readInt(v["parentIndex"], where + ".parentIndex")});
    });
    d.CameraX = readFloat(root.at("CameraX"), "CameraX");
    // emplace makes the list present even when the JSON array is empty. So [] and no member at all
    // remain two different records, and levelToJson writes each back as it was.
    if (root.contains(std::string(persistence::kMyLevelDataOutfitsMember)))
        ints(persistence::kMyLevelDataOutfitsMember, d.arrayOfOutfits.emplace());
    return d;
}

// ---------------------------------------------------------------------------------------------
// Commands

constexpr std::string_view kUsage =
    "usage: playset level dump FILE.dat\n"
    "       playset level write FILE.json FILE.dat\n";

int usageError(std::ostream& err, const std::string& message) {
    err << "playset level: " << message << "\n" << kUsage;
    return 2;
}

int dump(const std::string& file, std::ostream& out, std::ostream& err) {
    auto data = persistence::readLevelFile(file);
    if (!data) {
        err << "playset level dump: " << data.error().describe() << "\n";
        return 2;
    }
    out << levelToJson(data.value());
    // The stream is tested after writing, so a full disk or a closed pipe seen by then gives 2
    // instead of a false success.
    return out ? 0 : 2;
}

int write(const std::string& jsonFile, const std::string& datFile, std::ostream& out, std::ostream& err) {
    auto text = persistence::readWholeFile(jsonFile, kMaxJsonBytes);
    if (!text) {
        err << "playset level write: " << text.error().describe() << "\n";
        return 2;
    }
    const auto& bytes = text.value();
    auto data = levelFromJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!data) {
        err << "playset level write: " << jsonFile << ": " << data.error().describe() << "\n";
        return 2;
    }
    // Encoding happens fully in memory. The .dat file is first touched in the step after this one,
    // so bad JSON or a record that cannot be encoded leaves an existing file as it was.
    auto encoded = persistence::toNrbf(data.value());
    if (!encoded) {
        err << "playset level write: " << encoded.error().describe() << "\n";
        return 2;
    }
    auto written = persistence::writeFileAtomically(datFile, encoded.value());
    if (!written) {
        err << "playset level write: " << written.error().describe() << "\n";
        return 2;
    }
    const auto& d = data.value();
    out << "wrote " << datFile << ": " << d.arrayOfPositionsX.size() << " tracked objects, "
        << d.arrayOfStructure.size() << " hierarchy entries, " << encoded.value().size() << " bytes\n";
    return 0;
}

}  // namespace

std::string levelToJson(const MyLevelData& d) {
    std::string out = "{\n";
    auto f = [](float v) { return floatText(v); };
    auto i = [](std::int32_t v) { return std::to_string(v); };
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    const auto& names = persistence::kMyLevelDataMembers;
    list(out, names[0], d.arrayOfPositionsX, f);
    list(out, names[1], d.arrayOfPositionsY, f);
    list(out, names[2], d.arrayOfPositionsZ, f);
    list(out, names[3], d.arrayOfLocalScaleX, f);
    list(out, names[4], d.arrayOfBaseSortingOrder, i);
    list(out, names[5], d.arrayOfSortingLayerName,
         [](const std::optional<std::string>& s) { return s ? stringText(*s) : std::string("null"); });
    list(out, names[6], d.arrayOfIsAllowToDrag, b);
    list(out, names[7], d.arrayOfActiveStatus, b);
    list(out, names[8], d.arrayOfGeneratorObjectUsed, i);
    list(out, names[9], d.arrayOfSwitcherObjectsUsed, b);
    list(out, names[10], d.arrayOfStateChangerObjectsUsed, i);
    out += "  \"arrayOfStructure\": [";
    // Written by hand rather than through list, to put each pair on its own line. An empty list
    // still closes on the same line, as [].
    for (std::size_t k = 0; k < d.arrayOfStructure.size(); ++k) {
        const auto& e = d.arrayOfStructure[k];
        out += k == 0 ? "\n" : ",\n";
        out += "    {\"childIndex\": " + std::to_string(e.childIndex) + ", \"parentIndex\": " +
               std::to_string(e.parentIndex) + "}";
    }
    out += d.arrayOfStructure.empty() ? "],\n" : "\n  ],\n";
    // No comma or line end yet, because what follows depends on whether there are outfits.
    out += "  \"CameraX\": " + floatText(d.CameraX);
    if (d.arrayOfOutfits) {
        out += ",\n";
        list(out, persistence::kMyLevelDataOutfitsMember, *d.arrayOfOutfits, i, true);
    } else {
        out += "\n";
    }
    out += "}\n";
    return out;
}

Result<MyLevelData> levelFromJson(std::string_view text) {
    ExactFloatSax sax;
    bool parsed = json::sax_parse(text.begin(), text.end(), &sax);
    // A refusal by one of the parser's callbacks brings its own message; the general text stands
    // in when none was set.
    if (!parsed) return Error{Error::kNoOffset, sax.error.empty() ? "not valid JSON" : sax.error};
    try {
        return recordFromJson(sax.root);
    } catch (Invalid& e) {
        return Error{Error::kNoOffset, std::move(e.message)};
    }
}

int runLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usageError(err, "missing command");
    const std::string& command = args[0];
    if (command == "help" || command == "--help" || command == "-h") {
        out << kUsage;
        return 0;
    }
    if (command == "dump") {
        // The count includes the command word itself, so 2 means one file; for write, 3 means two.
        if (args.size() != 2) return usageError(err, "dump takes one file");
        return dump(args[1], out, err);
    }
    if (command == "write") {
        if (args.size() != 3) return usageError(err, "write takes a JSON file and a .dat file");
        return write(args[1], args[2], out, err);
    }
    return usageError(err, "unknown command \"" + command + "\"");
}

}  // namespace playset
