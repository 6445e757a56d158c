#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Math.h"

namespace playset {

// A picture: its pixel size and how it maps to world units. The pixels themselves are the
// backend's business; the engine needs only the geometry.
struct Sprite {
    std::string path;           // relative to content/sprites
    int width = 0, height = 0;  // pixels
    float pixelsPerUnit = 100.0f;
    Vec2 pivot{0.5f, 0.5f};     // fraction of the size, from the bottom-left
    Vec4 border{0.0f};          // slice borders in pixels: left, bottom, right, top
    Vec2 sizeInUnits() const { return Vec2(width, height) / pixelsPerUnit; }
};

// What sprites.json says of one picture (any of it may be left out).
struct SpriteSettings {
    float pixelsPerUnit = 100.0f;
    Vec2 pivot{0.5f, 0.5f};
    Vec4 border{0.0f};
    static void describe(Fields<SpriteSettings, SpriteSettings>& f);
};

struct AudioClip {
    std::string path;      // relative to content/sounds
    float length = 0.0f;   // seconds
};

struct Font {
    std::string path;  // a file path the backend can open
};

using SpriteRef = std::shared_ptr<const Sprite>;
using AudioClipRef = std::shared_ptr<const AudioClip>;
using FontRef = std::shared_ptr<const Font>;

// Loads and caches asset descriptions from the content directory.
class Assets {
public:
    explicit Assets(std::filesystem::path contentDir);
    const std::filesystem::path& contentDir() const { return contentDir_; }

    // Each throws std::runtime_error naming the file when it cannot be read.
    SpriteRef sprite(const std::string& path);
    AudioClipRef audioClip(const std::string& path);
    FontRef font(const std::string& name);

    // Problems an artist should know about in an SVG file (elements our rasterizer ignores).
    static std::vector<std::string> svgWarnings(const std::string& svgText);

    // Reads every sprites.json below content/sprites: a picture's settings sit in the sprites.json
    // of its own folder, keyed by file name. Throws LoadError (with every problem attached); with
    // `problems`, adds them there instead and keeps what could be read.
    void loadSpriteSettings(std::vector<LoadError>* problems = nullptr);

private:
    std::filesystem::path contentDir_;
    std::map<std::string, SpriteRef> sprites_;
    std::map<std::string, AudioClipRef> clips_;
    std::map<std::string, FontRef> fonts_;
    std::map<std::string, SpriteSettings> spriteSettings_;
    std::shared_ptr<const LoadError> spriteSettingsError_;  // told on every sprite asked for, not once
    bool spriteSettingsLoaded_ = false;
};

// Reads pixel sizes and clip lengths from file headers (no decoding).
bool readImageSize(const std::string& bytes, const std::string& extension, int& width, int& height);
bool readAudioLength(const std::string& bytes, const std::string& extension, float& seconds);
std::string readFileBytes(const std::filesystem::path& path);

// The attributes of an SVG start tag, read by hand: a regular expression costs more to build than
// the whole rest of reading a scene's art.
namespace svg {
// The next `name="value"` (or 'value') at or after `from`, its name preceded by white space. On
// success `value` is what the quotes hold, [begin, end) the attribute with that white space, and
// `from` moves past it for the next search.
bool findAttribute(std::string_view tag, std::string_view name, std::size_t& from, std::string_view& value,
                   std::size_t* begin = nullptr, std::size_t* end = nullptr);
// The run of number characters (digits and '.', with `signed_` also '-', 'e' and 'E') that starts
// `text` after white space; empty when there is none.
std::string_view leadingNumber(std::string_view text, bool signed_);
// A number in plain decimal notation; false when it is not one.
bool toNumber(std::string_view text, double& out);
// The four numbers of the tag's viewBox (x, y, width, height); the last two are never negative.
// `exponents` also takes numbers written like 1e3.
bool viewBox(std::string_view tag, bool exponents, double out[4]);
}  // namespace svg

namespace codec {
Assets& assetsOf(LoadContext& ctx);
}

template <>
struct FieldCodec<SpriteRef> {
    static void load(const json& j, SpriteRef& v, LoadContext& ctx);
    static json dump(const SpriteRef& v, const DumpContext&) { return v ? json(v->path) : json(nullptr); }
    static void copy(SpriteRef& d, const SpriteRef& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<AudioClipRef> {
    static void load(const json& j, AudioClipRef& v, LoadContext& ctx);
    static json dump(const AudioClipRef& v, const DumpContext&) { return v ? json(v->path) : json(nullptr); }
    static void copy(AudioClipRef& d, const AudioClipRef& s, CopyContext&) { d = s; }
};

template <>
struct FieldCodec<FontRef> {
    static void load(const json& j, FontRef& v, LoadContext& ctx);
    static json dump(const FontRef& v, const DumpContext&) { return v ? json(v->path) : json(nullptr); }
    static void copy(FontRef& d, const FontRef& s, CopyContext&) { d = s; }
};

}  // namespace playset
