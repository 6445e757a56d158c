#pragma once
// Scratch copies of the shipped content for tests that change it, and a runner for `playset content`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ContentTool.h"
#include "engine/content/Assets.h"

namespace playset::test {

struct ToolRun {
    int code;
    std::string out, err;
};

inline ToolRun contentTool(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = runContentTool(args, out, err);
    return {code, out.str(), err.str()};
}

inline void put(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Replaces the first `from` in a file by `to`; fails the test when `from` is not there.
inline void edit(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    std::string text = readFileBytes(file);
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << " has no " << from;
    text.replace(at, from.size(), to);
    put(file, text);
}

// A scratch copy of the shipped content in dir_, removed afterwards.
class ContentCopy : public ::testing::Test {
protected:
    void SetUp() override {
        std::string base = (std::filesystem::temp_directory_path() / "playset-content-XXXXXX").string();
        ASSERT_NE(::mkdtemp(base.data()), nullptr);
        dir_ = base;
        std::filesystem::copy(PLAYSET_CONTENT_DIR, dir_, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path dir_;
};

}  // namespace playset::test
