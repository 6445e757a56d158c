#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace playset {

// The engine log. Every line goes to the sink; the latest lines stay in memory for tests, dumps
// and scripts. A long session drops the oldest kept lines in halves, so memory stays bounded.
class Log {
public:
    static constexpr std::size_t kKeptLines = 100000;
    void info(const std::string& line);
    void warning(const std::string& line);
    void error(const std::string& line);
    const std::vector<std::string>& lines() const { return lines_; }
    // Lines written so far, kept or not: lines()[i] is line number dropped() + i.
    std::size_t total() const { return dropped_ + lines_.size(); }
    std::size_t dropped() const { return dropped_; }
    bool contains(const std::string& text) const;
    std::function<void(const std::string&)> sink;

private:
    std::vector<std::string> lines_;
    std::size_t dropped_ = 0;
};

// The one random generator of the game; seedable so a run can be replayed.
class Random {
public:
    explicit Random(std::uint32_t seed = 5489u) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    // Integer in [a, b); a when the range is empty.
    int Range(int a, int b);
    // Float in [a, b] (inclusive, as game code expects for visual spreads).
    float Range(float a, float b);
    float value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937 gen_;
};

// Per-user key/value settings. Backed by a JSON file when a path is given; values are strings,
// ints or floats. Writes go to disk at once through a temporary file, so a crash keeps the old file.
class Settings {
public:
    Settings() = default;
    explicit Settings(std::filesystem::path file);
    bool hasKey(const std::string& key) const { return values_.count(key) > 0; }
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    void setInt(const std::string& key, int v);
    void setFloat(const std::string& key, float v);
    void setString(const std::string& key, const std::string& v);
    void deleteKey(const std::string& key);
    // A problem reading the file at start (a broken file is kept aside, never overwritten silently).
    const std::string& loadError() const { return loadError_; }

private:
    void save();
    std::filesystem::path file_;
    std::map<std::string, std::string> values_;
    std::string loadError_;
};

// What the engine asks of the platform beyond drawing and sound. The game gets real ones; tests
// get the recording ones, which keep every request for assertions.
class Platform {
public:
    virtual ~Platform() = default;
    virtual void openUrl(const std::string& url) = 0;
    virtual void quit() = 0;
};

class RecordingPlatform : public Platform {
public:
    void openUrl(const std::string& url) override { urls.push_back(url); }
    void quit() override { quitRequested = true; }
    std::vector<std::string> urls;
    bool quitRequested = false;
};

// The per-user data directory: $XDG_DATA_HOME/playset, else ~/.local/share/playset.
std::filesystem::path defaultDataDirectory();
std::filesystem::path defaultSettingsFile();

}  // namespace playset
