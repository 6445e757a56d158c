// Every test process gets its own empty data and settings directories, so no test reads a save
// file or setting left by the game a person played on this machine, or by another test process.
// Set before main() runs; the game binaries the tests start inherit them.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct PrivateHome {
    std::filesystem::path dir;

    PrivateHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "playset-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();  // no isolation: better no tests than the user's saves
        dir = pattern;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    }
    ~PrivateHome() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const PrivateHome privateHome;

}  // namespace
