#include "game/persistence/SaveFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace playset::persistence {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSuffix = ".dat";
constexpr std::string_view kTempMarker = ".tmp-";

std::string systemError(int err) { return std::error_code(err, std::generic_category()).message(); }

Error fileError(const std::string& what, const fs::path& path, int err) {
    return Error{Error::kNoOffset, what + " " + path.string() + ": " + systemError(err)};
}

bool escaped(unsigned char c) { return c == '/' || c == '\\' || c == ':' || c == '%' || c < 0x20 || c == 0x7F; }

// Temporary files are hidden siblings: ".<name>.tmp-XXXXXX".
std::string tempPrefix(const fs::path& file) { return "." + file.filename().string() + std::string(kTempMarker); }

fs::path directoryOf(const fs::path& file) {
    fs::path dir = file.parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

// A crash between creating and renaming leaves a temporary file behind; the next good save
// of the same file clears such leftovers.
void removeLeftoverTemps(const fs::path& file) {
    std::error_code ec;
    const std::string prefix = tempPrefix(file);
    for (fs::directory_iterator it(directoryOf(file), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // mkostemp's six letters and digits: a save file always ends in ".dat", so no scene's
        // own save can match, whatever its name.
        auto isTempTail = [](std::string_view tail) {
            for (char c : tail)
                if (!std::isalnum(static_cast<unsigned char>(c))) return false;
            return true;
        };
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            isTempTail(std::string_view(name).substr(prefix.size()))) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// Reads a whole file. `missing` is set when the file does not exist.
Result<std::vector<std::uint8_t>> readFile(const fs::path& file, std::uintmax_t maxBytes, bool& missing) {
    missing = false;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        missing = err == ENOENT;
        return fileError("cannot open", file, err);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return fileError("cannot read", file, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{Error::kNoOffset, file.string() + " is not a regular file"};
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return Error{Error::kNoOffset, file.string() + " has " + std::to_string(st.st_size) +
                                           " bytes, more than a save file may have (" + std::to_string(maxBytes) + ")"};
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file may have grown since fstat; read on until the end, within the bound.
            if (bytes.size() >= maxBytes) {
                std::uint8_t probe;
                ssize_t n = ::read(fd, &probe, 1);
                if (n == 0) break;
                ::close(fd);
                return Error{Error::kNoOffset, file.string() + " is larger than a save file may be"};
            }
            bytes.resize(std::min<std::uintmax_t>(maxBytes, bytes.size() + 65536));
        }
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return fileError("cannot read", file, err);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

Error withPath(const fs::path& file, Error e) {
    e.source = file.string();
    return e;
}

}  // namespace

std::string saveFileName(const std::string& sceneName) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string name;
    name.reserve(sceneName.size() + kSuffix.size());
    for (char ch : sceneName) {
        auto c = static_cast<unsigned char>(ch);
        if (escaped(c)) {
            name += '%';
            name += kHex[c >> 4];
            name += kHex[c & 0xF];
        } else {
            name += ch;
        }
    }
    // With no separator left, "." and ".." cannot be whole components: the suffix follows.
    name += kSuffix;
    return name;
}

fs::path saveFilePath(const fs::path& dataDirectory, const std::string& sceneName) {
    return dataDirectory / fs::path(saveFileName(sceneName));
}

bool saveFileExists(const fs::path& dataDirectory, const std::string& sceneName) {
    std::error_code ec;
    return fs::exists(saveFilePath(dataDirectory, sceneName), ec);
}

namespace {

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Six letters and digits, as mkostemp makes them, so leftovers are recognised either way.
std::string randomTail() {
    static std::mt19937 gen(std::random_device{}() ^ static_cast<std::uint32_t>(::getpid()));
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
    std::string tail(6, 'x');
    for (char& c : tail) c = kChars[pick(gen)];
    return tail;
}

void flushDirectory(const fs::path& dir) {
    // Make the rename itself durable. The new file is in place already, so a directory that
    // cannot be flushed is no failure of the save.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// The file is written without a name and named only when it is whole, so a save killed while
// writing leaves nothing behind (the kernel frees a file that never got a name). Gives no
// value when the file system cannot do this; the caller then writes a named temporary file.
std::optional<Result<Done>> replaceThroughUnnamedFile(const fs::path& dir, const fs::path& file,
                                                      std::span<const std::uint8_t> bytes) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == EROFS)
            return Result<Done>(fileError("cannot create a temporary file in", dir, errno));
        return std::nullopt;  // no unnamed files here (EOPNOTSUPP, EISDIR, EINVAL on old kernels)
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return Result<Done>(fileError("cannot write", file, err));
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    std::string temp;
    for (int attempt = 0;; ++attempt) {
        temp = (dir / tempPrefix(file)).string() + randomTail();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
        if (errno == EEXIST && attempt < 100) continue;
        ::close(fd);
        return std::nullopt;  // no /proc to name it through: write it again the plain way
    }
    ::close(fd);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return Result<Done>(fileError("cannot replace", file, err));
    }
    flushDirectory(dir);
    removeLeftoverTemps(file);
    return Result<Done>(Done{});
}

}  // namespace

Result<Done> writeFileAtomically(const fs::path& file, std::span<const std::uint8_t> bytes) {
    const fs::path dir = directoryOf(file);
    if (auto done = replaceThroughUnnamedFile(dir, file, bytes)) return std::move(*done);

    std::string temp = (dir / tempPrefix(file)).string() + "XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return fileError("cannot create a temporary file in", dir, errno);

    auto abandon = [&](const std::string& what, int err, bool open) -> Error {
        if (open) ::close(fd);
        ::unlink(temp.c_str());
        return fileError(what, file, err);
    };

    if (!writeAll(fd, bytes)) return abandon("cannot write", errno, true);
    if (::fsync(fd) != 0) return abandon("cannot flush", errno, true);
    if (::close(fd) != 0) return abandon("cannot write", errno, false);
    if (::rename(temp.c_str(), file.c_str()) != 0) return abandon("cannot replace", errno, false);
    flushDirectory(dir);
    removeLeftoverTemps(file);
    return Done{};
}

Result<std::vector<std::uint8_t>> readWholeFile(const fs::path& file, std::uintmax_t maxBytes) {
    bool missing = false;
    return readFile(file, maxBytes, missing);
}

Result<Done> writeLevelFile(const fs::path& file, const MyLevelData& data) {
    auto bytes = toNrbf(data);
    if (!bytes) return withPath(file, bytes.error());
    return writeFileAtomically(file, bytes.value());
}

Result<MyLevelData> readLevelFile(const fs::path& file) {
    auto bytes = readWholeFile(file);
    if (!bytes) return bytes.error();
    auto data = fromNrbf(bytes.value());
    if (!data) return withPath(file, data.error());
    return std::move(data).value();
}

Result<Done> saveLevel(const fs::path& dataDirectory, const std::string& sceneName, const MyLevelData& data) {
    return writeLevelFile(saveFilePath(dataDirectory, sceneName), data);
}

Result<std::optional<MyLevelData>> loadLevel(const fs::path& dataDirectory, const std::string& sceneName) {
    const fs::path file = saveFilePath(dataDirectory, sceneName);
    // A save killed between naming its finished file and moving it into place left that name.
    removeLeftoverTemps(file);
    bool missing = false;
    auto bytes = readFile(file, kMaxSaveFileBytes, missing);
    if (!bytes) {
        if (missing) return std::optional<MyLevelData>();
        return bytes.error();
    }
    auto data = fromNrbf(bytes.value());
    if (!data) return withPath(file, data.error());
    return std::optional<MyLevelData>(std::move(data).value());
}

}  // namespace playset::persistence
