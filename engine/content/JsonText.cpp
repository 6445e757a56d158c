/*
 * Turns JSON text into a tree of values in one strict pass, and can note where each inner value
 * began. The two public functions share a template that drops a byte-order mark and runs a
 * recursive-descent reader over the text. A single cursor moves forward through the nested calls,
 * and the line count kept beside it gives errors their place. Any breach of the grammar throws, so
 * a caller gets a whole document or an exception. Places are filed under the addresses of the
 * finished values, which ties the map to the returned tree.
 */
#include "engine/content/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace playset {

// The base class is built first and copies the text of r into the full message, so moving r into
// reason afterwards is fine. reason holds the bare text without the place, for callers that format
// the position themselves.
JsonSyntaxError::JsonSyntaxError(SourcePos p, std::string r)
    : std::runtime_error("line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": " + r),
      pos(p), reason(std::move(r)) {}

namespace {

// Bounds the recursion, so deeply nested input ends in an error rather than using up the stack.
// The root counts as level 0, so a value at level 256 is still read and one at level 257 is
// refused.
constexpr int kMaxDepth = 256;

// Each reading method starts with i_ on the first character of its item and leaves it just past
// the last one. White space between items is left to the callers. The text is only viewed, so it
// must outlive the reader.
template <class J>
class Reader {
public:
    Reader(std::string_view text, SourceMap* where) : s_(text), where_(where) {}

    J document() {
        skipSpace();
        J root = value(0);
        skipSpace();
        // A document is exactly one value, so "1 2" is refused here at the 2.
        if (i_ < s_.size()) fail("unexpected text after the end of the document");
        return root;  // the root's own place is the start of the file; only inner values are mapped
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw JsonSyntaxError(pos(), what); }
    [[noreturn]] void failAt(SourcePos p, const std::string& what) const { throw JsonSyntaxError(p, what); }

    // Both numbers count from 1. The column counts bytes, so a tab is one column and a two-byte
    // letter is two.
    SourcePos pos() const {
        // Columns are counted lazily from the last line start the reader passed.
        return SourcePos{line_, static_cast<int>(i_ - lineStart_) + 1};
    }

    // The one place that counts lines. That is enough because a raw line break can be consumed
    // nowhere else: strings refuse it, and numbers and literals cannot contain it.
    void skipSpace() {
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (c == '\n') {
                ++i_;
                ++line_;
                lineStart_ = i_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++i_;
            } else {
                break;
            }
        }
    }

    // Gives a zero character at the end, so callers can test the next character without a bounds
    // check. A zero byte in the text looks the same, which is why the error paths compare i_ with
    // the size before saying the document ended.
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    // Compares just the length of the word. In "truex" the literal is accepted and the caller then
    // fails on the x, where it wanted a comma, a bracket or the end.
    void expectLiteral(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) fail("not valid JSON here (expected a value)");
        i_ += word.size();
    }

    J value(int depth) {
        if (depth > kMaxDepth) fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        if (i_ >= s_.size()) fail("the document ends where a value was expected");
        switch (s_[i_]) {
            case '{': return object(depth);
            case '[': return array(depth);
            case '"': return J(string());
            case 't': expectLiteral("true"); return J(true);
            case 'f': expectLiteral("false"); return J(false);
            case 'n': expectLiteral("null"); return J(nullptr);
            default:
                if (s_[i_] == '-' || (s_[i_] >= '0' && s_[i_] <= '9')) return number();
                fail(std::string("unexpected character '") + s_[i_] + "' where a value was expected");
        }
    }

    J array(int depth) {
        ++i_;  // [
        J a = J::array();
        // Runs parallel to the elements: starts[k] belongs to a[k]. Each position is taken after
        // white space, so it marks the first character of the value.
        std::vector<SourcePos> starts;
        skipSpace();
        if (peek() == ']') {
            ++i_;
            return a;
        }
        for (;;) {
            skipSpace();
            starts.push_back(pos());
            a.push_back(value(depth + 1));
            skipSpace();
            if (peek() == ',') {
                ++i_;
                skipSpace();
                // Without this test the loop would go on to read ']' as a value and fail with a
                // less helpful message.
                if (peek() == ']') fail("a comma before ']' (no trailing commas in JSON)");
                continue;
            }
            if (peek() == ']') {
                ++i_;
                break;
            }
            fail(i_ >= s_.size() ? "the document ends inside an array" : "expected ',' or ']' in an array");
        }
        // Addresses are final only once the array stops growing.
        if (where_)
            for (std::size_t k = 0; k < starts.size(); ++k) (*where_)[&a[k]] = starts[k];
        // Moving an array hands over its heap storage, so the recorded element addresses still
        // hold once the parent takes it. Copying it would create elements the map does not know.
        return a;
    }

    J object(int depth) {
        ++i_;  // {
        J o = J::object();
        std::vector<std::pair<std::string, SourcePos>> starts;
        std::set<std::string> seen;
        skipSpace();
        if (peek() == '}') {
            ++i_;
            return o;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"') fail(i_ >= s_.size() ? "the document ends inside an object" : "expected a key in double quotes");
            const SourcePos keyPos = pos();
            std::string key = string();
            if (!seen.insert(key).second) failAt(keyPos, "the key \"" + key + "\" appears twice in one object");
            skipSpace();
            if (peek() != ':') fail("expected ':' after the key \"" + key + "\"");
            ++i_;
            skipSpace();
            // Records where the value starts, not its key, so later messages about a field point
            // at what was written for it.
            starts.emplace_back(key, pos());
            J v = value(depth + 1);
            o[key] = std::move(v);
            skipSpace();
            if (peek() == ',') {
                ++i_;
                skipSpace();
                if (peek() == '}') fail("a comma before '}' (no trailing commas in JSON)");
                continue;
            }
            if (peek() == '}') {
                ++i_;
                break;
            }
            fail(i_ >= s_.size() ? "the document ends inside an object" : "expected ',' or '}' in an object");
        }
        // Done after the loop because an ordered object keeps its members in a vector, which may
        // move them as it grows. Each key is already present, so the lookup adds nothing.
        if (where_)
            for (auto& [k, p] : starts) (*where_)[&o[k]] = p;
        return o;
    }

    // Writes one code point as one to four bytes. For example, 0x20AC takes the three-byte branch
    // and becomes E2 82 AC. Callers rule out surrogates first.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Reads exactly four digits in either case and steps past them, so "20AC" gives 0x20AC.
    std::uint32_t hex4() {
        if (i_ + 4 > s_.size()) fail("a \\u escape needs four hex digits");
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= c - '0';
            else if (c >= 'a' && c <= 'f') v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') v |= c - 'A' + 10;
            else fail("a \\u escape needs four hex digits");
        }
        return v;
    }

    // Length of the UTF-8 sequence at i_, or 0 when it is not valid UTF-8.
    std::size_t utf8Length() const {
        const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s_[i_ + k]); };
        const unsigned char c = b(0);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // Must come before the loops below, which read the continuation bytes without a bounds
        // check of their own.
        if (n == 0 || i_ + n > s_.size()) return 0;
        for (std::size_t k = 1; k < n; ++k)
            if ((b(k) & 0xC0) != 0x80) return 0;
        std::uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(k) & 0x3F);
        // The smallest code point that needs n bytes, indexed by n. It refuses overlong forms: C0
        // 80 decodes to 0, which is below 0x80. Encoded surrogates such as ED A0 80 (0xD800) are
        // refused as well.
        const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
        return n;
    }

    std::string string() {
        ++i_;  // "
        std::string out;
        for (;;) {
            if (i_ >= s_.size()) fail("the document ends inside a string");
            const char c = s_[i_];
            if (c == '"') {
                ++i_;
                return out;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative and be
            // taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20) fail(c == '\n' ? "a line break inside a string" : "a control character inside a string");
            if (c == '\\') {
                ++i_;
                const char e = peek();
                ++i_;
                switch (e) {
                    case '"': out += '"'; break;
                    case '\\': out += '\\'; break;
                    case '/': out += '/'; break;
                    case 'b': out += '\b'; break;
                    case 'f': out += '\f'; break;
                    case 'n': out += '\n'; break;
                    case 'r': out += '\r'; break;
                    case 't': out += '\t'; break;
                    case 'u': {
                        std::uint32_t cp = hex4();
                        if (cp >= 0xD800 && cp <= 0xDBFF) {
                            if (s_.substr(i_, 2) != "\\u") fail("a lone UTF-16 surrogate in a \\u escape");
                            i_ += 2;
                            const std::uint32_t lo = hex4();
                            if (lo < 0xDC00 || lo > 0xDFFF) fail("a lone UTF-16 surrogate in a \\u escape");
                            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                            fail("a lone UTF-16 surrogate in a \\u escape");
                        }
                        appendUtf8(out, cp);
                        break;
                    }
                    // Steps back so that the error points at the character after the backslash, or
                    // at the end of the text if there is none.
                    default: --i_; fail("an unknown escape in a string");
                }
                continue;
            }
            const std::size_t n = utf8Length();
            if (n == 0) fail("a string that is not valid UTF-8");
            out.append(s_.substr(i_, n));
            i_ += n;
        }
    }

    // Walks the JSON grammar by hand first, because from_chars alone would also take forms such as
    // "1." or "007". A leading zero ends the integer part, so in "012" the caller fails on the 1.
    J number() {
        const std::size_t start = i_;
        bool integral = true;
        if (peek() == '-') ++i_;
        if (peek() == '0') {
            ++i_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') ++i_;
        } else {
            fail("a number needs digits");
        }
        if (peek() == '.') {
            integral = false;
            ++i_;
            if (!(peek() >= '0' && peek() <= '9')) fail("a number needs digits after '.'");
            while (peek() >= '0' && peek() <= '9') ++i_;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++i_;
            if (peek() == '+' || peek() == '-') ++i_;
            if (!(peek() >= '0' && peek() <= '9')) fail("a number needs digits in its exponent");
            while (peek() >= '0' && peek() <= '9') ++i_;
        }
        const char* first = s_.data() + start;
        const char* last = s_.data() + i_;
        // Tries signed, then unsigned, then falls through to double, so 9223372036854775808
        // becomes unsigned and 18446744073709551616 a double. A number with a point or an exponent
        // is a double even when whole, so integer fields refuse 1.0 and 1e3.
        if (integral) {
            std::int64_t v = 0;
            if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last) return J(v);
            std::uint64_t u = 0;
            if (*first != '-')
                if (auto r = std::from_chars(first, last, u); r.ec == std::errc() && r.ptr == last) return J(u);
        }
        double d = 0;
        auto r = std::from_chars(first, last, d);
        // from_chars reports too large and too small with the same code, so strtod tells them
        // apart: 1e400 gives infinity and fails, 1e-400 gives about zero and passes on. The string
        // copy supplies the terminating zero that strtod needs.
        if (r.ec == std::errc::result_out_of_range && std::abs(std::strtod(std::string(first, last).c_str(), nullptr)) > 1.0) {
            // Goes back to the first character, so the error names the start of the number and not
            // its end.
            i_ = start;
            fail("the number " + std::string(first, last) + " is too large");
        }
        if (r.ec == std::errc::result_out_of_range) return J(0.0);  // below the smallest double: it is zero
        if (r.ec != std::errc() || r.ptr != last || !std::isfinite(d)) {
            i_ = start;
            fail("not a number");
        }
        return J(d);
    }

    std::string_view s_;
    SourceMap* where_;
    std::size_t i_ = 0;
    int line_ = 1;
    std::size_t lineStart_ = 0;
};

template <class J>
J parseAny(std::string_view text, SourceMap* where) {
    // A byte-order mark is not JSON, but some editors write one.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The mark is removed before the reader starts, so the first real character is still column 1.
    Reader<J> r(text, where);
    return r.document();
}

}  // namespace

// When where is given, its keys are addresses inside the returned document. Keep or move that
// document; lookups with values from a copy will not match.
nlohmann::json parseJsonText(std::string_view text, SourceMap* where) { return parseAny<nlohmann::json>(text, where); }

// Same grammar and errors, but the members of an object keep the order of the text, where the
// plain json type sorts them by key.
nlohmann::ordered_json parseOrderedJsonText(std::string_view text, SourceMap* where) {
    return parseAny<nlohmann::ordered_json>(text, where);
}

}  // namespace playset
