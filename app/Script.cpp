/*
 * Reads a script into a list of commands, then plays them against a session. Parsing checks
 * syntax, ranges and the order of touches and mouse presses for the whole text, so such mistakes
 * are reported with their line before a single command runs. Playing is driven from outside: each
 * call to advance performs commands until one needs a frame and returns that frame's delta; the
 * caller runs the frame and calls again. The place in the script is kept between calls as a
 * command index and a step within that command. The first failure ends the run and sets the exit
 * code.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "app/SceneDump.h"
#include "app/Session.h"
#include "backend/Screenshot.h"
#include "engine/Engine.h"
#include "engine/ui/UIElements.h"

namespace playset::script {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Long enough for any session a person would script; a typo like "wait 1e9" is refused instead of hanging.
constexpr double kMaxSeconds = 24.0 * 3600.0;
// 5184000 frames, which is kMaxSeconds at 60 frames a second, so wait and frames have the same
// upper limit.
constexpr long long kMaxFrames = 24LL * 3600 * 60;
constexpr int kMaxScreen = 16384;
// Script lines are short; a longer one is a file that is not a script.
constexpr std::size_t kMaxLine = 16384;
// Lists and objects in an expected VALUE hold vectors and small structs, never deep trees.
constexpr int kMaxValueDepth = 32;

// The text has its quotes and escapes removed, while begin and end still cover them in the line.
// quoted is set if any part of the word was in quotes, which is how "5" is told from 5.
struct Token {
    std::string text;
    bool quoted = false;
    std::size_t begin = 0;  // offsets in the line
    std::size_t end = 0;
};

// Thrown by bad() from any depth of the line parser and caught in parse, which adds the line
// number. It must not be thrown from code that runs outside parse.
struct Bad {
    std::string message;
};

[[noreturn]] void bad(std::string message) { throw Bad{std::move(message)}; }

std::string show(const std::string& s) { return "\"" + s + "\""; }

// Splits a line into words. "..." quotes a word (\" and \\ inside); a '#' that starts a word
// starts a comment, so "/Path#Type" and "a#b" stay words.
std::vector<Token> tokenize(std::string_view line, std::size_t& commentAt) {
    // The line click @"/A B" # x gives the words click and @/A B, with commentAt at 14.
    std::vector<Token> out;
    // Without a comment this is the full length, so the caller can cut the line at commentAt in
    // either case.
    commentAt = line.size();
    std::size_t i = 0;
    // Looks at the whole line, comments included. The cast keeps the bytes of UTF-8 characters
    // from counting as negative and being refused.
    for (char ch : line)
        if ((static_cast<unsigned char>(ch) < 0x20 && ch != '\t') || ch == 0x7f) bad("control character in the line");
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        if (line[i] == '#') {
            commentAt = i;
            break;
        }
        Token t;
        t.begin = i;
        bool inQuotes = false;
        while (i < line.size() && (inQuotes || (line[i] != ' ' && line[i] != '\t'))) {
            const char c = line[i];
            if (c == '"') {
                // Quotes may open and close in the middle of a word, and spaces between them
                // belong to it. A bare "" still makes a word, with empty text.
                inQuotes = !inQuotes;
                t.quoted = true;
                ++i;
            } else if (inQuotes && c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                t.text += line[i + 1];
                i += 2;
            } else {
                t.text += c;
                ++i;
            }
        }
        if (inQuotes) bad("a quote is not closed");
        t.end = i;
        out.push_back(std::move(t));
    }
    return out;
}

// The number must use up the whole word, so "1.5x" fails. from_chars reads the same in every
// locale but accepts "inf" and "nan", which isfinite then turns away.
bool toDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

bool toInteger(const std::string& s, long long& v) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size();
}

// Reads directly as float: going through a double could round twice and miss the float that
// shortFloat wrote.
bool toFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// A cursor over the words of one command. Each read either returns a checked value and moves past
// it or throws Bad with the command's name in front, so parse needs no error handling between
// reads.
class Reader {
public:
    Reader(std::vector<Token> tokens, std::string what) : t_(std::move(tokens)), what_(std::move(what)) {}

    bool more() const { return i_ < t_.size(); }
    // Needs more() to be true; it does not check the range itself.
    const Token& peek() const { return t_[i_]; }
    // The returned reference points into t_, which does not change after construction, so it stays
    // valid while the reader lives.
    const Token& next(const std::string& expected) {
        if (!more()) bad(what_ + ": expected " + expected + ", found the end of the line");
        return t_[i_++];
    }
    void end() {
        if (more()) bad(what_ + ": unexpected " + show(t_[i_].text) + " at the end");
    }
    // Both limits are allowed values. A number in quotes is refused, as quotes mark text.
    double number(const std::string& name, double lo, double hi) {
        const Token& t = next(name);
        double v = 0;
        if (t.quoted || !toDouble(t.text, v)) bad(what_ + ": " + name + " must be a number, found " + show(t.text));
        if (v < lo || v > hi)
            bad(what_ + ": " + name + " must be between " + shortText(lo) + " and " + shortText(hi) + ", found " +
                t.text);
        return v;
    }
    long long integer(const std::string& name, long long lo, long long hi) {
        const Token& t = next(name);
        long long v = 0;
        if (t.quoted || !toInteger(t.text, v)) bad(what_ + ": " + name + " must be a whole number, found " + show(t.text));
        if (v < lo || v > hi)
            bad(what_ + ": " + name + " must be between " + std::to_string(lo) + " and " + std::to_string(hi) +
                ", found " + t.text);
        return v;
    }
    float coordinate(const std::string& name) {
        const Token& t = next(name);
        float v = 0;
        if (t.quoted || !toFloat(t.text, v)) bad(what_ + ": " + name + " must be a number, found " + show(t.text));
        return v;
    }
    Point point() {
        Point p;
        if (!more()) bad(what_ + ": expected a point (X Y, w X Y or @PATH), found the end of the line");
        const Token& t = peek();
        // The @ decides even if the word was quoted, so a path with spaces can be written as @"/A
        // B".
        if (!t.text.empty() && t.text[0] == '@') {
            ++i_;
            p.kind = Point::Kind::NodeAt;
            p.path = nodePath(t.text);
            return p;
        }
        // Only a bare w marks a world point. It is followed by two numbers like a screen point: "w
        // 3 -2" is x 3, y -2 in the world.
        if (t.text == "w" && !t.quoted) {
            ++i_;
            p.kind = Point::Kind::World;
        }
        float x = 0, y = 0;
        const Token& tx = next("X");
        if (tx.quoted || !toFloat(tx.text, x))
            bad(what_ + ": expected a point (X Y, w X Y or @PATH), found " + show(tx.text));
        y = coordinate("Y");
        p.xy = Vec2(x, y);
        return p;
    }
    // Takes two forms: "/Root/Child" from the scene root, or a bare name that is searched for when
    // the command runs. "/", "/Root/", "/A//B" and "Root/Child" are refused. The size test
    // guarantees that path[0] below exists.
    std::string nodePath(const std::string& token) {
        if (token.size() < 2 || token[0] != '@') bad(what_ + ": expected @PATH, found " + show(token));
        std::string path = token.substr(1);
        if (path[0] == '/') {
            if (path.size() < 2 || path.back() == '/' || path.find("//") != std::string::npos)
                bad(what_ + ": " + show(path) + " is not a node path (\"/Root/Child\")");
        } else if (path.find('/') != std::string::npos) {
            bad(what_ + ": " + show(path) + ": a path starts with \"/\" (from the scene root); a bare name has no \"/\"");
        }
        return path;
    }
    std::string file() {
        const Token& t = next("a file name");
        std::string why;
        if (!safeScriptPath(t.text, why)) bad(what_ + ": " + why);
        return t.text;
    }

    static std::string shortText(double v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, end);
    }

    const std::vector<Token>& tokens() const { return t_; }
    std::size_t index() const { return i_; }

private:
    std::vector<Token> t_;
    std::size_t i_ = 0;
    std::string what_;
};

// Accepts "position.x" and "list[2][0].name"; refuses "a.", "a..b", "a[]" and "[0]". segments
// relies on this check, having none of its own.
bool validField(const std::string& f) {
    // name(.name)* where a name is [A-Za-z_][A-Za-z0-9_]* optionally followed by [N]...
    std::size_t i = 0;
    auto nameChar = [](char c, bool first) {
        return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (!first && std::isdigit(static_cast<unsigned char>(c)));
    };
    while (true) {
        if (i >= f.size() || !nameChar(f[i], true)) return false;
        while (i < f.size() && nameChar(f[i], false)) ++i;
        while (i < f.size() && f[i] == '[') {
            std::size_t j = i + 1;
            while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
            // At most nine digits, so that stoull in segments cannot overflow and throw.
            if (j == i + 1 || j - i - 1 > 9 || j >= f.size() || f[j] != ']') return false;
            i = j + 1;
        }
        if (i == f.size()) return true;
        if (f[i] != '.') return false;
        // After a dot the loop starts over and needs a name, which is why a trailing dot fails.
        ++i;
    }
}

struct Segment {
    std::string name;
    std::vector<std::size_t> indices;
};

// The field must have passed validField. "list[2][0].x" becomes the name list with indices 2 and
// 0, then the name x with none.
std::vector<Segment> segments(const std::string& field) {
    std::vector<Segment> out;
    std::size_t i = 0;
    while (i <= field.size()) {
        std::size_t dot = field.find('.', i);
        std::string part = field.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
        Segment s;
        std::size_t br = part.find('[');
        // Without a bracket br is npos, and substr then takes the whole part.
        s.name = part.substr(0, br);
        while (br != std::string::npos) {
            std::size_t close = part.find(']', br);
            s.indices.push_back(static_cast<std::size_t>(std::stoull(part.substr(br + 1, close - br - 1))));
            br = part.find('[', close);
        }
        out.push_back(std::move(s));
        if (dot == std::string::npos) break;
        i = dot + 1;
    }
    return out;
}

// Vectors and colours are dumped as arrays, so a letter stands for an index: x or r is 0, w or a
// is 3. Other names give -1.
int componentAxis(const std::string& name) {
    static const char* axes[] = {"x", "y", "z", "w"};
    static const char* channels[] = {"r", "g", "b", "a"};
    for (int i = 0; i < 4; ++i)
        if (name == axes[i] || name == channels[i]) return i;
    return -1;
}

// Numbers match within 0.0001, whole or not: 3 matches 3.0, and 1.00005 matches 1. The tolerance
// is absolute, so it does not grow with large values. It applies inside lists and objects as well,
// since those are compared entry by entry.
bool numbersMatch(const ordered_json& expected, const ordered_json& found) {
    if (expected.is_number() && found.is_number()) {
        const double a = expected.get<double>(), b = found.get<double>();
        return std::fabs(a - b) <= 1e-4;
    }
    if (expected.type() != found.type()) {
        // Integers and floats are both numbers; everything else must agree in kind.
        return false;
    }
    if (expected.is_array()) {
        if (expected.size() != found.size()) return false;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!numbersMatch(expected[i], found[i])) return false;
        return true;
    }
    if (expected.is_object()) {
        // Equal sizes plus every expected key being found means the key sets are the same. The
        // order of keys does not matter.
        if (expected.size() != found.size()) return false;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            if (!found.contains(it.key()) || !numbersMatch(it.value(), found[it.key()])) return false;
        return true;
    }
    return expected == found;
}

// The two JSON types keep their objects differently; writing one out and reading it back as the
// other converts nested values too.
ordered_json toOrdered(const json& j) { return ordered_json::parse(j.dump()); }

}  // namespace

// ------------------------------------------------------------------------------------------------
// Parsing

bool safeScriptPath(const std::string& file, std::string& why) {
    if (file.empty()) {
        why = "the file name is empty";
        return false;
    }
    const std::filesystem::path p(file);
    // On Windows a path such as "C:x" or "\x" is not absolute but still leaves the current
    // directory, hence the tests for a root name and a root directory.
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        why = show(file) + ": a script writes only below the current directory; give a relative path";
        return false;
    }
    // Any ".." is refused, even in "a/../b", which would end up below the current directory again.
    for (const auto& part : p)
        if (part == "..") {
            why = show(file) + ": \"..\" would leave the current directory";
            return false;
        }
    // Catches "out/" by its last character, and "." and "out/." by their last part.
    if (file.back() == '/' || p.filename() == ".") {
        why = show(file) + " names a directory, not a file";
        return false;
    }
    return true;
}

// Stops at the first bad line, with out holding what was read before it, so out is complete only
// when this returns true. Without a project, scene numbers are checked for range but not against
// the scene list.
bool parse(std::string_view text, const Project* project, Script& out, ParseError& error) {
    out = Script{};
    std::set<int> fingers;  // fingers down at this point of the script
    bool mouseHeld = false;
    int lineNo = 0;
    std::size_t pos = 0;
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first word.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;
    // pos goes one past the size after the last line, which ends the loop. A text that ends in a
    // newline yields one more empty line, skipped like any other.
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view raw = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        ++lineNo;
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        // Files with Windows line ends would otherwise fail the control character test in
        // tokenize.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        try {
            if (raw.size() > kMaxLine)
                bad("the line is " + std::to_string(raw.size()) + " characters long; a script line has at most " +
                    std::to_string(kMaxLine));
            std::size_t commentAt = 0;
            std::vector<Token> tokens = tokenize(raw, commentAt);
            if (tokens.empty()) continue;
            const Token head = tokens[0];
            if (head.quoted) bad("a command is a plain word, found " + show(head.text));
            Command c;
            c.line = lineNo;
            // The command as written, without comment and outer blanks; the player puts it into
            // its failure messages.
            c.text = std::string(raw.substr(0, commentAt));
            while (!c.text.empty() && (c.text.back() == ' ' || c.text.back() == '\t')) c.text.pop_back();
            while (!c.text.empty() && (c.text.front() == ' ' || c.text.front() == '\t')) c.text.erase(0, 1);
            const std::string& cmd = head.text;
            Reader r(tokens, cmd);
            r.next("");
            // Setup lines add no command, so seed, scene and the starting screen may follow one
            // another in any order.
            const bool first = out.commands.empty();
            auto needFingerUp = [&](int f) {
                if (fingers.count(f)) bad(cmd + ": finger " + std::to_string(f) + " is still down (touch up first)");
            };

            if (cmd == "wait") {
                const double s = r.number("SECONDS", 0.0, kMaxSeconds);
                c.op = Op::Frames;
                // Rounds to the nearest frame: 1.5 seconds is 90 frames, 0.01 is 0.6 and becomes
                // 1, 0.005 is 0.3 and becomes none.
                c.count = std::llround(s * 60.0);
            } else if (cmd == "frames") {
                c.op = Op::Frames;
                c.count = r.integer("N", 0, kMaxFrames);
                if (r.more()) {
                    // Read straight into a float: a recorded delta must come back bit for bit.
                    c.delta = r.coordinate("DELTA");
                    if (c.delta < 0.0f || c.delta > 3600.0f)
                        bad("frames: DELTA must be between 0 and 3600 seconds, found " + Reader::shortText(c.delta));
                }
            } else if (cmd == "seed" || cmd == "scene") {
                if (!first) bad(cmd + " sets up the run: it goes before the first command");
                if (cmd == "seed") {
                    if (out.seed) bad("seed is given twice");
                    // The limits passed to integer make the narrowing cast keep its value.
                    out.seed = static_cast<std::uint32_t>(r.integer("N", 0, std::numeric_limits<std::uint32_t>::max()));
                    out.seedLine = lineNo;
                } else {
                    if (out.scene) bad("scene is given twice");
                    const long long n = r.integer("N", 0, 1 << 20);
                    // An index inside the list can still have no scene, when its entry is empty.
                    if (project && (n >= static_cast<long long>(project->scenes.size()) || project->scenes[n].empty()))
                        bad("scene: there is no scene at build index " + std::to_string(n));
                    out.scene = static_cast<int>(n);
                    out.sceneLine = lineNo;
                }
                r.end();
                continue;
            } else if (cmd == "screen") {
                const int w = static_cast<int>(r.integer("WIDTH", 1, kMaxScreen));
                const int h = static_cast<int>(r.integer("HEIGHT", 1, kMaxScreen));
                r.end();
                // Only the first screen line before any command sets the starting size. A second
                // one, or one after a command, becomes a command that changes the size at that
                // point.
                if (first && !out.screenWidth) {
                    out.screenWidth = w;
                    out.screenHeight = h;
                    out.screenLine = lineNo;
                    continue;
                }
                c.op = Op::Screen;
                c.width = w;
                c.height = h;
            } else if (cmd == "touch") {
                if (r.more()) {
                    long long f = 0;
                    // The finger number is optional, so the word is only looked at first: in
                    // "touch down" it is the verb and stays unread. The second read through
                    // integer adds the range check for int.
                    if (!r.peek().quoted && toInteger(r.peek().text, f)) {
                        c.finger = static_cast<int>(
                            r.integer("FINGER", std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
                    }
                }
                const Token& verb = r.next("down, move, stay, up or cancel");
                const std::string fs = "finger " + std::to_string(c.finger);
                if (verb.text == "down") {
                    c.op = Op::TouchDown;
                    needFingerUp(c.finger);
                    c.a = r.point();
                    fingers.insert(c.finger);
                } else if (verb.text == "move" || verb.text == "stay" || verb.text == "up" || verb.text == "cancel") {
                    if (!fingers.count(c.finger)) bad("touch " + verb.text + ": " + fs + " is not down (touch down first)");
                    if (verb.text == "move") {
                        c.op = Op::TouchMove;
                        c.a = r.point();
                    } else if (verb.text == "stay") {
                        c.op = Op::TouchStay;
                    } else {
                        c.op = verb.text == "up" ? Op::TouchUp : Op::TouchCancel;
                        // Both up and cancel free the finger, so it may go down again later in the
                        // script.
                        fingers.erase(c.finger);
                    }
                } else {
                    bad("touch: expected down, move, stay, up or cancel, found " + show(verb.text));
                }
            } else if (cmd == "mouse") {
                const Token& verb = r.next("down, move or up");
                if (verb.text == "down") {
                    if (mouseHeld) bad("mouse down: the button is already down (mouse up first)");
                    c.op = Op::MouseDown;
                    c.a = r.point();
                    mouseHeld = true;
                } else if (verb.text == "move") {
                    // A move is allowed with the button up or down, so it does not look at
                    // mouseHeld.
                    c.op = Op::MouseMove;
                    c.a = r.point();
                } else if (verb.text == "up") {
                    if (!mouseHeld) bad("mouse up: the button is not down (mouse down first)");
                    c.op = Op::MouseUp;
                    mouseHeld = false;
                } else {
                    bad("mouse: expected down, move or up, found " + show(verb.text));
                }
            } else if (cmd == "drag") {
                // A drag puts finger 0 down and lifts it again by itself, so the finger must be
                // free before and is not entered in fingers.
                needFingerUp(0);
                c.op = Op::Drag;
                c.a = r.point();
                c.b = r.point();
                const double s = r.number("SECONDS", 0.0, 3600.0);
                // At least 1, because the player divides by this count. A drag of 0.5 seconds has
                // 30 moves and takes 32 frames with the down and the up.
                c.count = std::max<long long>(1, std::llround(s * 60.0));
            } else if (cmd == "press" || cmd == "click") {
                needFingerUp(0);
                c.op = cmd == "press" ? Op::Press : Op::Click;
                c.path = r.nodePath(r.next("@PATH").text);
            } else if (cmd == "key") {
                const Token& k = r.next("back");
                if (k.text != "back") bad("key: the only key is back, found " + show(k.text));
                c.op = Op::KeyBack;
            } else if (cmd == "dump" || cmd == "screenshot") {
                c.op = cmd == "dump" ? Op::Dump : Op::Screenshot;
                c.file = r.file();
            } else if (cmd == "expect") {
                c.op = Op::Expect;
                c.path = r.nodePath(r.next("@PATH").text);
                const Token& f = r.next("FIELD");
                if (f.quoted || !validField(f.text))
                    bad("expect: " + show(f.text) + " is not a field (as in a dump: position.x, activeSelf, "
                        "Interactable.isAllowToDrag)");
                c.field = f.text;
                if (!r.more()) bad("expect: expected VALUE, found the end of the line");
                const auto& all = r.tokens();
                const std::size_t at = r.index();
                // A single quoted word is text even if it looks like something else: "5" is a
                // string, 5 a number.
                if (all.size() == at + 1 && all[at].quoted) {
                    c.valueText = all[at].text;
                    c.valueQuoted = true;
                    c.value = c.valueText;
                } else {
                    // Cut from the raw line, not joined from the words, because tokenize has
                    // removed quotes that JSON such as {"a": 1} needs.
                    std::string v(raw.substr(all[at].begin, all.back().end - all[at].begin));
                    c.valueText = v;
                    // Counts brackets in the bare text before it is parsed, so those inside
                    // strings count as well. 32 open levels pass, 33 do not.
                    int depth = 0, deepest = 0;
                    for (char ch : v) {
                        if (ch == '[' || ch == '{') deepest = std::max(deepest, ++depth);
                        if (ch == ']' || ch == '}') --depth;
                    }
                    if (deepest > kMaxValueDepth) bad("expect: VALUE is nested too deeply");
                    // With exceptions turned off, text that is not JSON comes back as discarded
                    // and is kept as a string, so a word like Began needs no quotes.
                    auto parsed = json::parse(v, nullptr, false);
                    c.value = parsed.is_discarded() ? json(v) : parsed;
                }
            } else if (cmd == "expect-log") {
                c.op = Op::ExpectLog;
                if (!r.more()) bad("expect-log: expected TEXT, found the end of the line");
                const auto& all = r.tokens();
                // A lone quoted word gives its text with escapes undone. Otherwise the rest of the
                // line is taken as it stands, with inner spaces and quotes.
                if (all.size() == 2 && all[1].quoted)
                    c.text2 = all[1].text;
                else
                    c.text2 = std::string(raw.substr(all[1].begin, all.back().end - all[1].begin));
                if (c.text2.empty()) bad("expect-log: the text is empty");
            } else if (cmd == "load-scene") {
                c.op = Op::LoadScene;
                // For this command count holds the build index, not a number of frames.
                c.count = r.integer("N", 0, 1 << 20);
                if (project && (c.count >= static_cast<long long>(project->scenes.size()) ||
                                project->scenes[static_cast<std::size_t>(c.count)].empty()))
                    bad("load-scene: there is no scene at build index " + std::to_string(c.count));
            } else if (cmd == "quit") {
                c.op = Op::Quit;
            } else {
                bad("unknown command " + show(cmd));
            }
            // The two expect commands take the rest of the line without moving the reader, so its
            // end check would refuse their value.
            if (c.op != Op::Expect && c.op != Op::ExpectLog) r.end();
            out.commands.push_back(std::move(c));
        } catch (const Bad& b) {
            error.line = lineNo;
            error.message = b.message;
            return false;
        }
    }
    return true;
}

// ------------------------------------------------------------------------------------------------
// Looking up and comparing

bool lookupField(const ordered_json& node, const std::string& field, ordered_json& out, std::string& why) {
    // Checked here as well as in parse, since segments cannot cope with a malformed name.
    if (!validField(field)) {
        why = show(field) + " is not a field name";
        return false;
    }
    auto segs = segments(field);
    // Walks down the tree by pointer, and only the final value is copied. at grows along with it
    // and names the place reached in messages.
    const ordered_json* cur = &node;
    std::size_t k = 0;
    std::string at;
    // Steps into one list entry, and once for each index in "[2][0]". On failure why is set and
    // cur stays where it was.
    auto index = [&](std::size_t i) -> bool {
        if (!cur->is_array()) {
            why = at + " is not a list";
            return false;
        }
        if (i >= cur->size()) {
            why = at + " has " + std::to_string(cur->size()) + " entries, no [" + std::to_string(i) + "]";
            return false;
        }
        cur = &(*cur)[i];
        at += "[" + std::to_string(i) + "]";
        return true;
    };
    // The first name is a key of the node, or a component type (its fields follow).
    const Segment& s0 = segs[0];
    // A key of the node wins over a component type of the same name. "components" is left out, so
    // components are reached by their type only.
    if (node.contains(s0.name) && s0.name != "components") {
        cur = &node[s0.name];
        at = s0.name;
        for (auto i : s0.indices)
            if (!index(i)) return false;
        k = 1;
    } else {
        std::vector<const ordered_json*> same;
        std::string types;
        for (auto& c : node["components"]) {
            // Keeps dump order, so an index after the type picks among equals: Collider[1].enabled
            // asks for the second one, and no index means the first.
            if (c["type"] == s0.name) same.push_back(&c);
            types += (types.empty() ? "" : ", ") + c["type"].get<std::string>();
        }
        if (same.empty()) {
            why = "the node has no field or component " + show(s0.name) +
                  (types.empty() ? " (it has no components)" : " (its components: " + types + ")");
            return false;
        }
        const std::size_t which = s0.indices.empty() ? 0 : s0.indices[0];
        if (s0.indices.size() > 1 || which >= same.size()) {
            why = "the node has " + std::to_string(same.size()) + " " + s0.name + " component(s)";
            return false;
        }
        const ordered_json& comp = *same[which];
        at = s0.name;
        if (segs.size() == 1) {
            why = "name a field of " + s0.name + " (" + s0.name + ".enabled, " + s0.name + ".FIELD)";
            return false;
        }
        const Segment& s1 = segs[1];
        // These three are keys of the component entry itself. A registered field that shares such
        // a name is still reachable through the fields object, as in Type.fields.enabled.
        if (s1.name == "type" || s1.name == "enabled" || s1.name == "fields") {
            cur = &comp[s1.name];
        } else {
            const ordered_json& fields = comp["fields"];
            if (!fields.contains(s1.name)) {
                std::string names;
                for (auto it = fields.begin(); it != fields.end(); ++it) names += (names.empty() ? "" : ", ") + it.key();
                why = s0.name + " has no field " + show(s1.name) +
                      (names.empty() ? " (it has no registered fields)" : " (its fields: " + names + ")");
                return false;
            }
            cur = &fields[s1.name];
        }
        at += "." + s1.name;
        for (auto i : s1.indices)
            if (!index(i)) return false;
        // The type and its first field name are used up, so the walk goes on with the third
        // segment.
        k = 2;
    }
    for (; k < segs.size(); ++k) {
        const Segment& s = segs[k];
        // An object key is tried before the axis letters. For position.y with [1, 2, 3] there is
        // no object, y is axis 1, and the result is 2. Lists of more than 4 entries take no
        // letters and need an index.
        if (cur->is_object() && cur->contains(s.name)) {
            cur = &(*cur)[s.name];
        } else if (cur->is_array() && componentAxis(s.name) >= 0 &&
                   static_cast<std::size_t>(componentAxis(s.name)) < cur->size() && cur->size() <= 4) {
            cur = &(*cur)[static_cast<std::size_t>(componentAxis(s.name))];
        } else {
            why = at + " has no " + show(s.name) + " (it is " + dumpInline(*cur) + ")";
            return false;
        }
        at += "." + s.name;
        for (auto i : s.indices)
            if (!index(i)) return false;
    }
    out = *cur;
    return true;
}

// A string field is compared with the value as typed, exactly and without tolerance, so an
// unquoted 5 matches the string "5". A quoted value matches nothing but strings.
bool matches(const Command& expect, const ordered_json& found) {
    if (found.is_string()) return found.get<std::string>() == expect.valueText;
    if (expect.valueQuoted) return false;
    // NaN differs from every number, itself included, so it can only be matched by name.
    if (found.is_number_float() && std::isnan(found.get<double>())) return expect.valueText == "NaN";
    return numbersMatch(toOrdered(expect.value), found);
}

// ------------------------------------------------------------------------------------------------
// Playing

Player::Player(Session& session, const Script& script, std::string label, std::ostream& err)
    : session_(session), script_(script), label_(std::move(label)), err_(err) {}

// Code 3 goes with a scene that is not as the script expects, code 1 with a file or scene load
// that did not work. Setting finished_ is what stops advance, so callers only need to return
// afterwards.
void Player::fail(const Command& c, int code, const std::string& message) {
    err_ << "playset: " << label_ << ":" << c.line << ": " << c.text << ": " << message << "\n";
    exitCode_ = code;
    finished_ = true;
}

namespace {

// A path goes straight to its node. A bare name must fit exactly one node found in the walk; with
// several the result is null and why lists up to five paths, rather than picking one by order.
Node* findNode(Engine& engine, const std::string& path, std::string& why) {
    if (!path.empty() && path[0] == '/') {
        Node* n = engine.nodeAtPath(path);
        if (!n) why = "expected a node at " + path + ", found none";
        return n;
    }
    std::vector<Node*> found;
    for (Node* r : engine.roots())
        r->walk([&](Node* n) { if (n->name == path) found.push_back(n); }, false);
    if (found.size() == 1) return found[0];
    if (found.empty()) {
        why = "expected an active node named " + show(path) + ", found none";
    } else {
        why = "expected one active node named " + show(path) + ", found " + std::to_string(found.size()) + ":";
        for (std::size_t i = 0; i < found.size() && i < 5; ++i) why += " " + found[i]->path();
        if (found.size() > 5) why += " ...";
        why += " (give its path)";
    }
    return nullptr;
}

Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }

// The edges count as on the screen, including x equal to the width and y equal to the height.
bool onScreen(Engine& engine, Vec2 p) {
    const auto& s = engine.screen();
    return p.x >= 0.0f && p.y >= 0.0f && p.x <= static_cast<float>(s.width) && p.y <= static_cast<float>(s.height);
}

std::string offScreen(Engine& engine, const std::string& what, Vec2 p) {
    const auto& s = engine.screen();
    return "expected " + what + " on the " + std::to_string(s.width) + "x" + std::to_string(s.height) +
           " screen, found it off the screen at " + dumpInline(ordered_json::array({p.x, p.y})) +
           " (pan the camera to it first)";
}

}  // namespace

// Screen points pass through unchanged, even outside the screen. World points are projected at z 0
// and may also land outside. Only a point given by node has to be visible. On false the failure is
// already reported.
bool Player::resolve(const Command& c, const Point& p, Vec2& screen) {
    Engine& engine = session_.engine();
    if (p.kind == Point::Kind::Screen) {
        screen = p.xy;
        return true;
    }
    Vec3 world(p.xy, 0.0f);
    if (p.kind == Point::Kind::NodeAt) {
        std::string why;
        Node* n = findNode(engine, p.path, why);
        if (!n) {
            fail(c, 3, why);
            return false;
        }
        world = n->position();
    }
    Camera* cam = engine.mainCamera();
    if (!cam) {
        fail(c, 3, "expected a camera to find the screen point of a world point, found none");
        return false;
    }
    // Uses the camera as it is when the command runs, so the same world point can give another
    // pixel later in the script.
    screen = Vec2(cam->worldToScreen(world));
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) {
        // A world point too far for any screen pixel; a finger there would turn the game to NaN.
        fail(c, 3, "expected a point with a screen pixel, found one too far from the camera to have one");
        return false;
    }
    if (p.kind == Point::Kind::NodeAt && !onScreen(engine, screen)) {
        // A finger cannot reach what the camera does not show; pan first, as a player would.
        fail(c, 3, offScreen(engine, "@" + p.path, screen));
        return false;
    }
    return true;
}

// A command that wants a frame stays current, and the next call performs it again with a higher
// step_. "frames 2" returns its delta twice; on the third call it reports being done and the next
// command runs within that same call.
std::optional<float> Player::advance() {
    while (!finished_) {
        // Tested before the quit, so a game that quits once all commands are done causes no
        // message.
        if (pc_ >= script_.commands.size()) {
            finished_ = true;
            break;
        }
        // This is also reached between the frames of one command, so the search for expectations
        // starts with the current one.
        if (session_.quitRequested()) {
            // An expectation that never ran has not held: say which one the quit cut off.
            for (std::size_t i = pc_; i < script_.commands.size(); ++i) {
                const Command& later = script_.commands[i];
                if (later.op == Op::Expect || later.op == Op::ExpectLog) {
                    fail(later, 3, "the game quit at frame " + std::to_string(session_.engine().time().frameCount()) +
                                       ", before this line ran");
                    return std::nullopt;
                }
            }
            err_ << "playset: " << label_ << ":" << script_.commands[pc_].line << ": the game quit; the rest of the script did not run\n";
            finished_ = true;
            break;
        }
        const Command& c = script_.commands[pc_];
        const bool wantsFrame = perform(c);
        // Comes before wantsFrame is used: a failure or a quit inside perform must not lead to
        // another frame.
        if (finished_) break;
        if (wantsFrame) return c.op == Op::Frames ? c.delta : kFrameDelta;
        ++pc_;
        step_ = 0;
    }
    return std::nullopt;
}

// True means run one frame and call again with the same command; false means the command is done
// or has failed. Commands that return false at once take no frame, so touches on successive lines
// land in the same one.
bool Player::perform(const Command& c) {
    Engine& engine = session_.engine();
    InputDevice& in = engine.inputDevice();
    Vec2 s(0.0f);
    switch (c.op) {
        case Op::Frames:
            // A count of 0 is done at once and runs no frame.
            if (step_ >= c.count) return false;
            ++step_;
            return true;
        case Op::Screen:
            // Later commands see the new size at once, as the test for on-screen points reads it
            // from here.
            engine.screen() = ScreenSize{c.width, c.height};
            return false;
        case Op::TouchDown:
            // When the point cannot be resolved the device gets no event, and the script has
            // already stopped.
            if (resolve(c, c.a, s)) in.touchDown(c.finger, s);
            return false;
        case Op::TouchMove:
            if (resolve(c, c.a, s)) in.touchMove(c.finger, s);
            return false;
        case Op::TouchStay: return false;  // a finger that is down and not moving needs nothing
        case Op::TouchUp: in.touchUp(c.finger); return false;
        case Op::TouchCancel: in.touchCancel(c.finger); return false;
        case Op::MouseDown:
            if (resolve(c, c.a, s)) in.mouseDown(0, s);
            return false;
        case Op::MouseMove:
            if (resolve(c, c.a, s)) in.mouseMove(s);
            return false;
        case Op::MouseUp: in.mouseUp(0); return false;
        case Op::Drag:
            // Down on one frame, a move on each of `count` frames along the line, up on the next.
            if (step_ == 0) {
                // Both ends are resolved once, before the finger goes down, and kept in from_ and
                // to_. A camera that moves during the drag therefore does not bend the line, and a
                // bad end point leaves no finger down.
                if (!resolve(c, c.a, from_) || !resolve(c, c.b, to_)) return false;
                in.touchDown(0, from_);
            } else if (step_ <= c.count) {
                // step_ runs from 1 to count, so the last move uses a factor of 1 and reaches the
                // end point. With 30 moves, step 15 is halfway.
                in.touchMove(0, lerp(from_, to_, static_cast<float>(step_) / static_cast<float>(c.count)));
            } else if (step_ == c.count + 1) {
                in.touchUp(0);
            } else {
                return false;
            }
            ++step_;
            return true;
        case Op::Press: {
            // Finger down on the collider's centre for one frame, up on the next: the engine's
            // own press routing decides who gets it, as for a real finger.
            if (step_ == 0) {
                std::string why;
                Node* n = findNode(engine, c.path, why);
                if (!n) {
                    fail(c, 3, why);
                    return false;
                }
                Collider2D* col = n->getComponent<Collider2D>();
                if (!col) {
                    fail(c, 3, "expected a collider on " + n->path() + ", found none");
                    return false;
                }
                // Passed as a world point, which resolve does not test against the screen; the
                // test follows here so that the message can name the collider.
                Point centre;
                centre.kind = Point::Kind::World;
                centre.xy = Vec2(col->bounds().center);
                if (!resolve(c, centre, from_)) return false;
                if (!onScreen(engine, from_)) {
                    fail(c, 3, offScreen(engine, "the collider of " + n->path(), from_));
                    return false;
                }
                in.touchDown(0, from_);
            } else if (step_ == 1) {
                // The node is not looked up again, so the press ends properly even if the node is
                // gone after the first frame.
                in.touchUp(0);
            } else {
                return false;
            }
            ++step_;
            return true;
        }
        case Op::Click: {
            // The button's own click, as a press and release over it gives; a button that is
            // hidden or not interactable ignores it, as it ignores a finger.
            std::string why;
            Node* n = findNode(engine, c.path, why);
            if (!n) {
                fail(c, 3, why);
                return false;
            }
            Button* b = n->getComponent<Button>();
            if (!b) {
                fail(c, 3, "expected a Button on " + n->path() + ", found none");
                return false;
            }
            // Takes no frame of its own; whatever the click changes can be checked by the next
            // line.
            session_.click(*b);
            return false;
        }
        case Op::KeyBack: in.backKey(); return false;
        case Op::Dump: {
            std::string why;
            if (!writeTextFile(c.file, dumpText(dumpScene(engine)), why)) fail(c, 1, "cannot write the dump: " + why);
            return false;
        }
        case Op::Expect: {
            std::string why;
            Node* n = findNode(engine, c.path, why);
            if (!n) {
                fail(c, 3, why);
                return false;
            }
            ordered_json found;
            // Makes a fresh dump of this one node, so an expectation sees the same names and
            // values as a dump written at this moment.
            if (!lookupField(dumpNode(engine, *n), c.field, found, why)) {
                fail(c, 3, "expected " + c.field + " = " + c.valueText + ", found no such field: " + why);
                return false;
            }
            if (!matches(c, found))
                fail(c, 3, "expected " + (c.valueQuoted ? dumpInline(c.valueText) : c.valueText) + ", found " +
                               dumpInline(found));
            return false;
        }
        case Op::ExpectLog:
            if (!engine.log().contains(c.text2)) {
                const auto& lines = engine.log().lines();
                // The empty log is handled apart because back() needs at least one line.
                std::string found = lines.empty() ? "an empty log"
                                                  : std::to_string(lines.size()) + " log lines, the last \"" +
                                                        lines.back() + "\"";
                fail(c, 3, "expected a log line containing \"" + c.text2 + "\", found " + found);
            }
            return false;
        case Op::Screenshot: {
            std::string why;
            // The writer may fail without giving a reason, so there is a general message to fall
            // back on.
            if (!backend::writeScreenshot(engine, c.file, &why)) fail(c, 1, why.empty() ? "cannot write the screenshot" : why);
            return false;
        }
        case Op::LoadScene: {
            std::string why;
            if (!session_.loadScene(static_cast<int>(c.count), why)) fail(c, 1, why);
            return false;
        }
        case Op::Quit:
            // Ends the script without an error: the commands after it are not run, and
            // expectations among them are not reported as they are when the game itself quits.
            quit_ = true;
            finished_ = true;
            return false;
    }
    return false;
}

}  // namespace playset::script
