#pragma once
// Real folders and real git for the core tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/process.h"

namespace docs::test {

// A fresh canonical folder under the system temp folder, removed afterwards.
class TempTree {
public:
    TempTree() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "docs-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root_ = std::filesystem::canonical(tmpl);
    }
    ~TempTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(const std::string& rel) const { return root_ / rel; }

    std::filesystem::path mkdir(const std::string& rel) const {
        std::filesystem::create_directories(root_ / rel);
        return root_ / rel;
    }
    std::filesystem::path write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel, std::ios::binary) << text;
        return root_ / rel;
    }

private:
    std::filesystem::path root_;
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs git with a fixed identity and no user or system configuration; fails the test on error.
inline ProcessResult git(const std::filesystem::path& cwd, std::vector<std::string> args) {
    std::vector<std::string> full{"-c", "user.name=Test", "-c", "user.email=test@example.com",
                                  "-c", "init.defaultBranch=main"};
    full.insert(full.end(), args.begin(), args.end());
    ProcessSpec spec{"git", full, cwd.string(), {{"GIT_CONFIG_GLOBAL", "/dev/null"}, {"GIT_CONFIG_NOSYSTEM", "1"}}, {}};
    ProcessResult r = run_process(spec).value();
    EXPECT_TRUE(r.exited && r.code == 0) << "git failed: " << r.err;
    return r;
}

// A git repository with one commit, so working trees can be added to it.
inline std::filesystem::path make_repo(const TempTree& t, const std::string& rel) {
    auto dir = t.mkdir(rel);
    git(dir, {"init", "-q"});
    t.write(rel + "/README.md", "hello\n");
    git(dir, {"add", "README.md"});
    git(dir, {"commit", "-q", "-m", "first"});
    return dir;
}

}  // namespace docs::test
