// A hundred and fifty randomly damaged copies of a shipped scene (a seeded generator, so every run makes the
// same ones): each is read, formatted and loaded, and must end as a scene or as a LoadError, never a
// crash, another exception or a format that reads back differently.
#include <gtest/gtest.h>

#include <random>

#include "engine/content/ContentFormat.h"
#include "engine/content/JsonText.h"
#include "support/World.h"

namespace playset {
namespace {

std::string damaged(const std::string& text, std::mt19937& rng) {
    std::string s = text;
    static const std::string kBytes = "{}[]\",:-+.eE0123456789 \n\\u";
    static const char* kNumbers[] = {"1e39", "-1e39", "2147483648", "-2147483649", "1e308", "3.7", "-0", "1e-50",
                                     "18446744073709551616", "null", "\"\"", "[]", "{}"};
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 4) {
            case 0: s.erase(at, 1); break;
            case 1: s.insert(at, 1, s[at]); break;
            case 2: s[at] = kBytes[rng() % kBytes.size()]; break;
            default: {
                // A number (or any value) swapped for one that overflows, wraps or has the wrong type.
                const std::size_t digit = s.find_first_of("0123456789", at);
                if (digit == std::string::npos) break;
                std::size_t end = s.find_first_not_of("0123456789.-e", digit);
                std::size_t begin = digit;
                while (begin > 0 && s[begin - 1] == '-') --begin;
                s.replace(begin, end - begin, kNumbers[rng() % std::size(kNumbers)]);
            }
        }
    }
    return s;
}

TEST(ContentFuzz, DamagedScenesEndAsAnErrorOrAScene) {
    const std::string original = readFileBytes(std::filesystem::path(PLAYSET_CONTENT_DIR) / "scenes" / "sandbox.json");
    std::mt19937 rng(20261224);
    test::World w(R"({"name": "old", "nodes": []})");
    int loaded = 0, refused = 0, unreadable = 0;
    for (int i = 0; i < 150; ++i) {
        const std::string text = damaged(original, rng);
        json j;
        try {
            j = parseJsonText(text);
        } catch (const JsonSyntaxError& e) {
            ++unreadable;
            EXPECT_GT(e.pos.line, 0);
            continue;
        }
        // What reads also formats, to a text that reads back the same and formats to itself.
        const std::string formatted = formatContentText(text, "scenes/sandbox.json");
        EXPECT_EQ(parseJsonText(formatted), j) << "case " << i;
        EXPECT_EQ(formatContentText(formatted, "scenes/sandbox.json"), formatted) << "case " << i;
        try {
            w->loadSceneFromJson(j, "scenes/sandbox.json");
            w.frames(1);
            ++loaded;
        } catch (const LoadError& e) {
            ++refused;
            EXPECT_FALSE(e.reason.empty());
        }
    }
    // The damage reaches every stage, not only the reader.
    EXPECT_GT(unreadable, 10);
    EXPECT_GT(refused, 10);
    EXPECT_GT(loaded, 3);
}

}  // namespace
}  // namespace playset
