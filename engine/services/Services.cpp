/*
 * Provides a log of bounded length, repeatable random draws and a settings store. Settings live in
 * memory as text, are converted when read, and are written to a JSON file on every set or delete,
 * so callers never save by hand. Two helpers at the end choose the default data and settings
 * locations.
 */
#include "engine/services/Services.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace playset {

void Log::info(const std::string& line) {
    if (lines_.size() >= kKeptLines) {
        // Dropping the older half at once means the costly shift of the vector happens rarely, not
        // on every line once the log is full. contains() then no longer finds the dropped lines.
        const std::size_t drop = kKeptLines / 2;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(drop));
        dropped_ += drop;
    }
    lines_.push_back(line);
    if (sink) sink(line);
}
void Log::warning(const std::string& line) { info("warning: " + line); }
void Log::error(const std::string& line) { info("error: " + line); }
bool Log::contains(const std::string& text) const {
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Scaled from the raw stream (not a std distribution) so a seed replays the same on every
    // standard library.
    const double u = static_cast<double>(gen_()) / 4294967296.0;  // [0, 1)
    // Widened first because b - a can overflow an int. The upper end is excluded: for 2 and 5 the
    // span is 3, and u = 0.5 gives 1.5, cut to 1, so the result is 3.
    const auto span = static_cast<long long>(b) - a;
    return static_cast<int>(a + std::min(span - 1, static_cast<long long>(u * static_cast<double>(span))));
}

float Random::Range(float a, float b) {
    if (b <= a) return a;
    // Drawn from the integer stream so results are the same on every standard library.
    const double u = static_cast<double>(gen_()) / 4294967295.0;
    // Unlike the int version, b itself can come out, as the divisor lets u reach 1.
    return static_cast<float>(a + (b - a) * u);
}

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
    std::ifstream in(file_);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    // Exceptions are off, so bad JSON comes back as a discarded value.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        loadError_ = file_.string() + ": not a settings file (expected a JSON object); starting with defaults";
        // Keep the damaged file for inspection instead of overwriting it on the next write.
        std::error_code ec;
        std::filesystem::rename(file_, file_.string() + ".broken", ec);
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        values_[it.key()] = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
}

int Settings::getInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Text that does not start with a number, or is out of range, gives the fallback; "3.7" reads
    // as 3.
    try { return std::stoi(it->second); } catch (...) { return fallback; }
}
float Settings::getFloat(const std::string& key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    try { return std::stof(it->second); } catch (...) { return fallback; }
}
std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    return it == values_.end() ? fallback : it->second;
}
void Settings::setInt(const std::string& key, int v) { values_[key] = std::to_string(v); save(); }
void Settings::setFloat(const std::string& key, float v) {
    std::ostringstream s;
    // Nine significant digits are enough to read back the same float.
    s.precision(9);
    s << v;
    values_[key] = s.str();
    save();
}
void Settings::setString(const std::string& key, const std::string& v) { values_[key] = v; save(); }
void Settings::deleteKey(const std::string& key) { values_.erase(key); save(); }

void Settings::save() {
    if (file_.empty()) return;
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    const auto tmp = file_.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << j.dump(2) << "\n";
        out.flush();
        // A failed write leaves the previous file untouched, while the new values stay in memory.
        // The block closes the stream before the rename puts the finished file in place.
        if (!out) return;
    }
    std::filesystem::rename(tmp, file_, ec);
}

static std::filesystem::path xdgHome(const char* var, const char* fallback) {
    // A variable set to an empty string counts as unset; without HOME either, the path starts at
    // the working directory.
    if (const char* v = std::getenv(var); v && *v) return std::filesystem::path(v);
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallback;
}

std::filesystem::path defaultDataDirectory() { return xdgHome("XDG_DATA_HOME", ".local/share") / "playset"; }
std::filesystem::path defaultSettingsFile() { return xdgHome("XDG_CONFIG_HOME", ".config") / "playset" / "settings.json"; }

}  // namespace playset
