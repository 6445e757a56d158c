#pragma once
// Our own reader of content JSON. nlohmann's parser is fine for data, but authored files need more:
// a duplicate key is an error (not the last one silently winning), every error names a line and a
// column, and the loader can ask where any value stood in the file to say so in its messages.
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace playset {

struct SourcePos {
    int line = 0;    // 1-based; 0: unknown
    int column = 0;  // 1-based, in bytes
};

// Where each value of a parsed tree began, by the value's address in that tree. Valid as long as the
// tree lives and is not modified.
using SourceMap = std::unordered_map<const void*, SourcePos>;

class JsonSyntaxError : public std::runtime_error {
public:
    JsonSyntaxError(SourcePos pos, std::string reason);
    SourcePos pos;
    std::string reason;
};

// Parses one JSON document (RFC 8259, no comments, no trailing commas). Duplicate object keys, numbers
// beyond the range of a double, invalid UTF-8 and nesting deeper than 256 are errors. Integers keep
// their integer type (signed, or unsigned above the signed range) as nlohmann's own parser gives them.
// Throws JsonSyntaxError. `where`, when given, receives the start of every value.
nlohmann::json parseJsonText(std::string_view text, SourceMap* where = nullptr);
nlohmann::ordered_json parseOrderedJsonText(std::string_view text, SourceMap* where = nullptr);

}  // namespace playset
