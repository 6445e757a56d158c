// Our reader of content JSON: what it accepts reads as nlohmann's parser reads it, and what it refuses
// is told with a line and a column.
#include <gtest/gtest.h>

#include "engine/content/JsonText.h"

namespace playset {
namespace {

// Refused texts are checked for the place and reason carried by JsonSyntaxError, and one accepted
// text is compared with the result of nlohmann's parser. The accepted text also fills a SourceMap,
// which is then asked for the position of values inside the parsed document. Lines and columns
// both count from 1.
struct Refused {
    const char* name;
    const char* text;
    int line, column;
    const char* reason;  // a part of it
};

// Refused keeps a bare pointer to this text, so the string has to live as long as the tests. Its
// 300 brackets pass the limit of 256 well before the text ends.
const std::string kDeep(300, '[');

class JsonRefused : public ::testing::TestWithParam<Refused> {};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

TEST_P(JsonRefused, IsToldWithLineAndColumn) {
    const Refused& c = GetParam();
    try {
        parseJsonText(c.text);
        FAIL() << "parsed";
    } catch (const JsonSyntaxError& e) {
        EXPECT_EQ(e.pos.line, c.line) << e.what();
        EXPECT_EQ(e.pos.column, c.column) << e.what();
        EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonRefused,
    ::testing::Values(
        Refused{"DuplicateKey", "{\n  \"a\": 1,\n  \"a\": 2\n}", 3, 3, "the key \"a\" appears twice"},
        Refused{"DuplicateKeyDeepInside", "{\"n\": [{\"x\": 1, \"y\": 2, \"x\": 3}]}", 1, 25, "\"x\" appears twice"},
        Refused{"TrailingComma", "[1, 2,\n]", 2, 1, "no trailing commas"},
        Refused{"MissingComma", "{\"a\": 1\n \"b\": 2}", 2, 2, "expected ',' or '}'"},
        Refused{"Comment", "{\"a\": 1 // one\n}", 1, 9, "expected ',' or '}'"},
        Refused{"UnclosedString", "{\"a\": \"one\n\"}", 1, 11, "a line break inside a string"},
        Refused{"EndsEarly", "{\"a\": [1, 2", 1, 12, "the document ends inside an array"},
        Refused{"NumberBeyondADouble", "[1e999]", 1, 2, "the number 1e999 is too large"},
        Refused{"LeadingZero", "[01]", 1, 3, "expected ',' or ']'"},
        Refused{"BadUtf8", "[\"\xC3\x28\"]", 1, 3, "not valid UTF-8"},
        Refused{"LoneSurrogate", "[\"\\uD800x\"]", 1, 9, "lone UTF-16 surrogate"},
        Refused{"TextAfterTheEnd", "{} {}", 1, 4, "after the end of the document"},
        Refused{"TooDeep", kDeep.c_str(), 1, 258, "nested deeper than 256"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonText, ReadsWhatNlohmannReadsAndSaysWhereEachValueStood) {
    const std::string text = "{\n  \"i\": -3, \"u\": 18446744073709551615, \"f\": 0.5, \"big\": 1e300, \"tiny\": 1e-400,\n"
                             "  \"s\": \"caf\\u00e9 \\ud83d\\ude00\", \"list\": [true, null, {\"k\": []}]\n}";
    SourceMap where;
    const nlohmann::json j = parseJsonText(text, &where);
    EXPECT_EQ(j, nlohmann::json::parse(text));
    EXPECT_TRUE(j["i"].is_number_integer());
    // This is the largest 64-bit unsigned value; a signed integer could not hold it and a double
    // would round it.
    EXPECT_TRUE(j["u"].is_number_unsigned());
    EXPECT_TRUE(j["f"].is_number_float());
    // Too small for a double, it reads as zero, while a number that is too large is refused.
    EXPECT_EQ(j["tiny"].get<double>(), 0.0);
    EXPECT_EQ(j["s"].get<std::string>(), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // The map is asked by address, so v must be a reference to the element inside j; a copy would
    // have another address.
    auto at = [&](const nlohmann::json& v) { return where.at(&v); };
    EXPECT_EQ(at(j["i"]).line, 2);
    EXPECT_EQ(at(j["i"]).column, 8);
    EXPECT_EQ(at(j["list"][2]["k"]).line, 3);
    EXPECT_EQ(at(j["list"][2]["k"]).column, 61);
    // The ordered form, which the formatter reads, is mapped as well.
    const nlohmann::ordered_json o = parseOrderedJsonText(text, &where);
    EXPECT_EQ(where.at(&o["list"][1]).column, 49);
}

}  // namespace
}  // namespace playset
