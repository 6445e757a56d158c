/*
 * Reads the size of pictures and the length of sounds from their file headers, and hands out
 * shared sprite, clip and font objects cached by path. A field in JSON reaches its asset through a
 * FieldCodec, loadAsset() and then the matching Assets method. The first sprite asked for also
 * loads the settings from the sprites.json files, which must be in place before any sprite is
 * built because a cached sprite is not updated afterwards. The svg helpers scan tag text directly
 * instead of parsing XML.
 */
#include "engine/content/Assets.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/content/JsonText.h"

namespace playset {

// Binary mode keeps the bytes unchanged, which the fixed header offsets used below depend on.
std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot open");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace svg {
namespace {
bool space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
std::size_t skipSpace(std::string_view s, std::size_t at) {
    while (at < s.size() && space(s[at])) ++at;
    return at;
}
}  // namespace

// Searches tag from `from` on and, on success, moves `from` past the closing quote, so repeated
// calls walk through attributes of the same name. On failure `from` becomes the tag's size. The
// value is a view into tag and lives only as long as that text.
bool findAttribute(std::string_view tag, std::string_view name, std::size_t& from, std::string_view& value,
                   std::size_t* begin, std::size_t* end) {
    for (std::size_t at = tag.find(name, from); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        // Whitespace must come before the name, so looking for width does not match the end of
        // stroke-width.
        if (at == 0 || !space(tag[at - 1])) continue;
        std::size_t i = skipSpace(tag, at + name.size());
        if (i >= tag.size() || tag[i] != '=') continue;
        i = skipSpace(tag, i + 1);
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        // Looks for the same kind of quote that opened the value, so the other kind may appear
        // inside it.
        const std::size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) continue;
        value = tag.substr(i + 1, close - i - 1);
        // The range includes the one whitespace character before the name, so cutting it out
        // leaves no doubled space.
        if (begin) *begin = at - 1;
        if (end) *end = close + 1;
        from = close + 1;
        return true;
    }
    from = tag.size();
    return false;
}

namespace {
// The longest run at `at` of characters from `chars`.
std::string_view run(std::string_view s, std::size_t at, std::string_view chars) {
    std::size_t e = at;
    while (e < s.size() && chars.find(s[e]) != std::string_view::npos) ++e;
    // The min keeps substr from throwing when at lies past the end; the result is then empty.
    return s.substr(std::min(at, s.size()), e - std::min(at, s.size()));
}
}  // namespace

// Gives "120" for " 120px" and an empty view for "auto". The text is only a candidate, which
// toNumber() still has to accept.
std::string_view leadingNumber(std::string_view text, bool signed_) {
    return run(text, skipSpace(text, 0), signed_ ? "-0123456789.eE" : "0123456789.");
}

// Reads the number at the front and ignores what follows it, so "1.2.3" gives 1.2. On failure out
// keeps its earlier value.
bool toNumber(std::string_view text, double& out) {
    if (text.empty()) return false;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr != text.data();
}

bool viewBox(std::string_view tag, bool exponents, double out[4]) {
    // x and y may be negative; width and height may not.
    const std::string_view position = exponents ? "-0123456789.eE" : "-0123456789.";
    // Without exponents "0 0 1e3 10" fails: the third number ends at 1, and the e after it is not
    // a separator.
    const std::string_view size = exponents ? "0123456789.eE" : "0123456789.";
    std::string_view value;
    // findAttribute() advances `from`, so a viewBox that cannot be read gives way to the next one
    // in the tag.
    for (std::size_t from = 0; findAttribute(tag, "viewBox", from, value);) {
        std::size_t at = skipSpace(value, 0);
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) {
            if (k > 0) {
                const std::string_view gap = run(value, at, " ,");
                ok = !gap.empty();
                at += gap.size();
            }
            const std::string_view n = run(value, at, k < 2 ? position : size);
            ok = ok && toNumber(n, out[k]);
            at += n.size();
        }
        if (ok) return true;
    }
    return false;
}
}  // namespace svg

namespace {
// Most significant byte first: 0, 0, 1, 0 gives 256. The caller must make sure four bytes exist at
// `at`. The casts to uint8_t matter where char is signed, as a byte of 0xFF would otherwise fill
// the upper bits with ones.
std::uint32_t be32(const std::string& b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}
// Least significant byte first: 0, 0, 1, 0 gives 65536. The same precondition on the length
// applies.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return std::uint32_t(std::uint8_t(b[at])) | (std::uint32_t(std::uint8_t(b[at + 1])) << 8) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 16) | (std::uint32_t(std::uint8_t(b[at + 3])) << 24);
}
std::uint64_t le64(const std::string& b, std::size_t at) {
    return std::uint64_t(le32(b, at)) | (std::uint64_t(le32(b, at + 4)) << 32);
}

// The number in an SVG length attribute ("120", "120px", "120.5"); units other than px are rare
// in our art and read as pixels.
bool svgAttribute(std::string_view root, const char* name, double& out) {
    std::string_view value;
    for (std::size_t from = 0; svg::findAttribute(root, name, from, value);) {
        const std::string_view digits = svg::leadingNumber(value, false);
        // The first attribute that starts with digits decides; one such as "auto" is passed over.
        if (!digits.empty()) return svg::toNumber(digits, out);
    }
    return false;
}
}  // namespace

// Extensions include the dot and are matched exactly, so ".PNG" ends at the final false. The size
// is meaningful only when true is returned.
bool readImageSize(const std::string& bytes, const std::string& ext, int& width, int& height) {
    if (ext == ".png") {
        if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
        // The 8 byte signature and the first chunk's length and type take up 16 bytes; width and
        // height follow, which is why 24 bytes are required.
        width = static_cast<int>(be32(bytes, 16));
        height = static_cast<int>(be32(bytes, 20));
        return width > 0 && height > 0;
    }
    if (ext == ".svg") {
        auto start = bytes.find("<svg");
        if (start == std::string::npos) return false;
        auto end = bytes.find('>', start);
        // Cut at the first '>' so that the width or height of a shape inside the picture is not
        // taken for the picture's own.
        const std::string_view root =
            std::string_view(bytes).substr(start, end == std::string::npos ? std::string::npos : end - start);
        double w = 0, h = 0;
        // If either one is missing both come from the viewBox, so "0 0 120 80" gives 120 by 80
        // even when a width alone was given.
        if (!svgAttribute(root, "width", w) || !svgAttribute(root, "height", h)) {
            double box[4];
            if (!svg::viewBox(root, false, box)) return false;
            w = box[2];
            h = box[3];
        }
        // Rounds to the nearest pixel: 120.5 becomes 121.
        width = static_cast<int>(w + 0.5);
        height = static_cast<int>(h + 0.5);
        return width > 0 && height > 0;
    }
    return false;
}

bool readAudioLength(const std::string& b, const std::string& ext, float& seconds) {
    if (ext == ".wav") {
        if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return false;
        std::uint32_t byteRate = 0, dataSize = 0;
        for (std::size_t at = 12; at + 8 <= b.size();) {
            const std::string id = b.substr(at, 4);
            const std::uint32_t size = le32(b, at + 4);
            // The byte rate lies 8 bytes into the chunk's content, after its 8 byte header.
            if (id == "fmt " && at + 20 <= b.size()) byteRate = le32(b, at + 16);
            if (id == "data") dataSize = size;
            at += 8 + size + (size & 1);
        }
        if (byteRate == 0) return false;
        // Data size over bytes per second: 176400 bytes at 88200 per second last 2 seconds.
        seconds = static_cast<float>(double(dataSize) / byteRate);
        return true;
    }
    if (ext == ".ogg") {
        // Vorbis: sample rate from the identification header, length from the last page's granule.
        auto id = b.find("\x01vorbis");
        if (id == std::string::npos || id + 16 > b.size()) return false;
        // The rate follows the 7 byte packet marker, a 4 byte version and a 1 byte channel count.
        const std::uint32_t rate = le32(b, id + 12);
        auto last = b.rfind("OggS");
        if (rate == 0 || last == std::string::npos || last + 14 > b.size()) return false;
        // The granule position, 6 bytes into the page, counts samples: 88200 at a rate of 44100 is
        // 2 seconds.
        seconds = static_cast<float>(double(le64(b, last + 6)) / rate);
        return true;
    }
    return false;
}

Assets::Assets(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

void SpriteSettings::describe(Fields<SpriteSettings, SpriteSettings>& f) {
    f.field("pixelsPerUnit", &SpriteSettings::pixelsPerUnit);
    f.field("pivot", &SpriteSettings::pivot);
    f.field("border", &SpriteSettings::border);
}

// Sprite settings (pixelsPerUnit, pivot, border) live beside the art: every sprites.json under
// content/sprites/ names the pictures of its own folder, so each set of art keeps its own file.
void Assets::loadSpriteSettings(std::vector<LoadError>* problems) {
    // Set before anything is read, so sprite() does not repeat the scan after a failed load.
    spriteSettingsLoaded_ = true;
    spriteSettings_.clear();
    spriteSettingsError_.reset();
    const auto root = contentDir_ / "sprites";
    if (!std::filesystem::exists(root)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().filename() == "sprites.json") files.push_back(e.path());
    // Directory iteration has no fixed order; sorting makes problems come out in the same order on
    // every run.
    std::sort(files.begin(), files.end());
    std::vector<LoadError> found;
    for (const auto& file : files) {
        const std::string label = std::filesystem::relative(file, contentDir_).generic_string();
        SourceMap source;
        json j;
        try {
            j = parseJsonText(readFileBytes(file), &source);
        } catch (const JsonSyntaxError& e) {
            // A file that cannot be parsed or read is noted and skipped, so the problems of the
            // remaining files are still found.
            found.emplace_back(label, "", "", "not valid JSON: " + e.reason, e.pos);
            continue;
        } catch (const std::exception& e) {
            found.emplace_back(label, "", "", std::string("cannot read the file: ") + e.what());
            continue;
        }
        LoadContext ctx(label);
        ctx.source = &source;
        ctx.problems = &found;
        std::string folder = std::filesystem::relative(file.parent_path(), root).generic_string();
        // Makes the prefix for the keys: empty for content/sprites/ itself, "farm/" for its farm
        // folder.
        folder = folder == "." ? "" : folder + "/";
        ctx.attempt([&] {
            if (!j.is_object()) ctx.fail("expected an object of picture names, got " + codec::typeName(j));
        });
        // Checked again because the attempt above does not leave this function, and the loop below
        // needs an object.
        if (!j.is_object()) continue;
        for (auto it = j.begin(); it != j.end(); ++it) {
            ctx.attempt([&] {
                ctx.fieldName = it.key();
                ctx.at = &it.value();
                // A slash in the key would reach into another folder, whose pictures belong to
                // that folder's own sprites.json.
                if (it.key().find('/') != std::string::npos || !std::filesystem::is_regular_file(file.parent_path() / it.key()))
                    ctx.fail("no picture of that name beside this file");
                SpriteSettings settings;
                FieldCodec<SpriteSettings>::load(it.value(), settings, ctx);
                ctx.fieldName = it.key() + ".pixelsPerUnit";
                // Written as a negated comparison so that NaN is refused as well.
                if (!(settings.pixelsPerUnit > 0.0f)) ctx.fail("pixelsPerUnit must be more than 0");
                ctx.fieldName = it.key() + ".border";
                if (settings.border.x < 0 || settings.border.y < 0 || settings.border.z < 0 || settings.border.w < 0)
                    ctx.fail("borders are pixels, 0 or more");
                // Stored last, after the checks. The key, such as "farm/hen.svg", has the form of
                // the path given to sprite().
                spriteSettings_[folder + it.key()] = settings;
            });
        }
    }
    // With a problems list the errors go to the caller, and settings that did load stay usable.
    // Without one they are merged into a single error, which is kept and thrown again by later
    // sprite() calls for pictures not yet cached.
    if (found.empty()) return;
    if (!problems) {
        spriteSettingsError_ = std::make_shared<LoadError>(LoadError::withMore(found));
        throw *spriteSettingsError_;
    }
    problems->insert(problems->end(), found.begin(), found.end());
}

SpriteRef Assets::sprite(const std::string& path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
    if (!spriteSettingsLoaded_) loadSpriteSettings();
    if (spriteSettingsError_) throw *spriteSettingsError_;
    if (path.find("..") != std::string::npos) throw std::runtime_error(path + ": asset paths stay inside content/");
    const auto file = contentDir_ / "sprites" / path;
    auto s = std::make_shared<Sprite>();
    s->path = path;
    if (!readImageSize(readFileBytes(file), file.extension().string(), s->width, s->height))
        throw std::runtime_error(file.string() + ": not a PNG or SVG picture with a size");
    // A picture without an entry keeps the defaults of Sprite.
    if (auto it = spriteSettings_.find(path); it != spriteSettings_.end()) {
        s->pixelsPerUnit = it->second.pixelsPerUnit;
        s->pivot = it->second.pivot;
        s->border = it->second.border;
    }
    // Cached only once complete, so a picture that failed to load is read again at the next
    // request.
    sprites_[path] = s;
    return s;
}

AudioClipRef Assets::audioClip(const std::string& path) {
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    if (path.find("..") != std::string::npos) throw std::runtime_error(path + ": asset paths stay inside content/");
    const auto file = contentDir_ / "sounds" / path;
    auto c = std::make_shared<AudioClip>();
    c->path = path;
    // The length matters beyond information: AudioSource decides from it when a clip has ended.
    if (!readAudioLength(readFileBytes(file), file.extension().string(), c->length))
        throw std::runtime_error(file.string() + ": not a WAV or Ogg Vorbis clip");
    clips_[path] = c;
    return c;
}

FontRef Assets::font(const std::string& name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second;
    std::filesystem::path file = contentDir_ / "fonts" / name;
    // A font in content/fonts wins over a system font of the same name. Only the path is recorded
    // here; the font file is not opened.
    if (!std::filesystem::exists(file)) file = std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name;
    if (!std::filesystem::exists(file)) throw std::runtime_error(name + ": no such font in content/fonts or DejaVu");
    auto f = std::make_shared<Font>();
    f->path = file.string();
    fonts_[name] = f;
    return f;
}

// Plain text searches, not parsing: "<text" also matches "<textPath", and elements inside XML
// comments count too.
std::vector<std::string> Assets::svgWarnings(const std::string& svg) {
    std::vector<std::string> w;
    if (svg.find("<text") != std::string::npos) w.push_back("<text> is not drawn");
    if (svg.find("<use") != std::string::npos) w.push_back("<use> is not drawn");
    if (svg.find("clipPath") != std::string::npos) w.push_back("clipPath is ignored");
    // Gradient coordinates given as plain fractions come out as one flat colour.
    std::regex grad("<(linear|radial)Gradient([^>]*)>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), grad); it != std::sregex_iterator(); ++it) {
        const std::string attrs = (*it)[2].str();
        // In user space the coordinates are picture units, where plain numbers are normal.
        if (attrs.find("userSpaceOnUse") != std::string::npos) continue;
        // Matches x1="0.5" but not x1="50%", since the closing quote must follow the digits. One
        // warning is added per gradient, however many of its attributes match.
        std::regex frac("\\s(x1|x2|y1|y2|cx|cy|r|fx|fy)\\s*=\\s*[\"']\\s*[0-9.]+\\s*[\"']");
        if (std::regex_search(attrs, frac)) w.push_back("a gradient uses plain fractions (use % or userSpaceOnUse)");
    }
    return w;
}

namespace codec {
Assets& assetsOf(LoadContext& ctx) { return ctx.engineRef().assets(); }
}

// Shared by the three codecs below, with get as the lookup for the asset type. A JSON null clears
// the reference, and an exception from the lookup is passed to ctx.fail() so that it is reported
// against the field being loaded.
template <class Ref, class F>
static void loadAsset(const json& j, Ref& v, LoadContext& ctx, F get) {
    if (j.is_null()) { v.reset(); return; }
    if (!j.is_string()) ctx.fail("expected an asset path, got " + codec::typeName(j));
    try {
        v = get(j.get<std::string>());
    } catch (const std::exception& e) {
        ctx.fail(std::string("bad asset: ") + e.what());
    }
}

void FieldCodec<SpriteRef>::load(const json& j, SpriteRef& v, LoadContext& ctx) {
    loadAsset(j, v, ctx, [&](const std::string& p) { return codec::assetsOf(ctx).sprite(p); });
}
void FieldCodec<AudioClipRef>::load(const json& j, AudioClipRef& v, LoadContext& ctx) {
    loadAsset(j, v, ctx, [&](const std::string& p) { return codec::assetsOf(ctx).audioClip(p); });
}
void FieldCodec<FontRef>::load(const json& j, FontRef& v, LoadContext& ctx) {
    loadAsset(j, v, ctx, [&](const std::string& p) { return codec::assetsOf(ctx).font(p); });
}

}  // namespace playset
