#pragma once
// Where a scene's save file lives and how it is written and read. Plain functions on
// a data directory and a scene name, so the engine's data-directory service can call them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/persistence/MyLevelData.h"

namespace playset::persistence {

// A save file larger than this is refused unread; a record of 100,000 tracked objects and as
// many hierarchy entries takes under 4 MiB.
inline constexpr std::uintmax_t kMaxSaveFileBytes = std::uintmax_t{256} << 20;

// The scene's name followed by ".dat". So that no scene name can point outside the data
// directory, the bytes '/', '\\', ':', '%' and control bytes are written as %XX (upper-case
// hex); every other name is used exactly as the scene loader reports it.
std::string saveFileName(const std::string& sceneName);

// dataDirectory / saveFileName(sceneName): always a direct child of dataDirectory.
std::filesystem::path saveFilePath(const std::filesystem::path& dataDirectory, const std::string& sceneName);

bool saveFileExists(const std::filesystem::path& dataDirectory, const std::string& sceneName);

// Replaces `file` with `bytes` so that the file holds either its old content or the new one,
// whatever happens: writes a temporary file in the same directory, flushes it to the disk,
// renames it over `file` and flushes the directory. On failure the temporary file is removed
// and `file` is untouched. Where the file system allows, the temporary file has no name until
// it is whole, so a process killed while writing leaves nothing behind; a leftover temporary
// file of `file` is removed by the next save or load of it.
Result<Done> writeFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Reads a whole file of at most maxBytes.
Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& file,
                                                std::uintmax_t maxBytes = kMaxSaveFileBytes);

// Encodes and writes the record at `file` crash-safely.
Result<Done> writeLevelFile(const std::filesystem::path& file, const MyLevelData& data);

// Reads and decodes the record at `file`; a missing file is an error here.
Result<MyLevelData> readLevelFile(const std::filesystem::path& file);

// The scene's save: write replaces the old record as a whole; load gives no value when the
// scene has no save file, and an error when it has one that cannot be read or decoded (and
// clears temporary files a killed save of it left).
Result<Done> saveLevel(const std::filesystem::path& dataDirectory, const std::string& sceneName,
                       const MyLevelData& data);
Result<std::optional<MyLevelData>> loadLevel(const std::filesystem::path& dataDirectory, const std::string& sceneName);

}  // namespace playset::persistence
