#pragma once
// Throw-away repositories for the git command tests: a bare "cloud" repository
// and clones of it, driven through a real dispatcher with the real git.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ipc/dispatch.h"
#include "core/git/commands.h"
#include "core/base/json.h"
#include "core/base/process.h"

namespace docs::testing {

namespace fs = std::filesystem;

// Git must not see the user's configuration, and must speak English.
inline void isolate_git_environment() {
    setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
    setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
    setenv("GIT_CONFIG_COUNT", "1", 1);
    setenv("GIT_CONFIG_KEY_0", "init.defaultBranch", 1);
    setenv("GIT_CONFIG_VALUE_0", "main", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
}

class GitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        isolate_git_environment();
        std::string tmpl = (fs::temp_directory_path() / "git-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        tmp_ = fs::canonical(tmpl);
        cloud_ = (tmp_ / "cloud.git").string();
        git(tmp_.string(), {"init", "-q", "--bare", cloud_});
    }

    void TearDown() override {
        dispatcher_.reset();  // wait for queued git runs before removing their folders
        std::error_code ec;
        fs::remove_all(tmp_, ec);
    }

    // Runs git for the fixture itself; a failure stops the test.
    std::string git(const std::string& cwd, std::vector<std::string> args) {
        ProcessSpec spec;
        spec.program = "git";
        spec.args = {"-C", cwd};
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        ProcessResult r = run_process(spec).value();
        if (!r.exited || r.code != 0) {
            std::string cmd;
            for (const auto& a : args) cmd += " " + a;
            ADD_FAILURE() << "git" << cmd << " failed in " << cwd << ": " << r.err;
        }
        return r.out;
    }

    // Runs git and reports only whether it succeeded.
    bool git_ok(const std::string& cwd, std::vector<std::string> args) {
        ProcessSpec spec;
        spec.program = "git";
        spec.args = {"-C", cwd};
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        ProcessResult r = run_process(spec).value();
        return r.exited && r.code == 0;
    }

    // Feeds a fast-import stream to git in `repo` (commits in bulk, with fixed dates).
    void fast_import(const std::string& repo, const std::string& stream) {
        const std::string file = (tmp_ / "import.stream").string();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << stream;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, file.c_str(), O_RDONLY, 0);
        std::vector<std::string> argv_s{"git", "-C", repo, "fast-import", "--quiet"};
        std::vector<char*> argv;
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        ASSERT_EQ(posix_spawnp(&pid, "git", &fa, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&fa);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "fast-import failed";
    }

    // One fast-import commit on refs/heads/main that sets `path` to `content`.
    static std::string import_commit(const std::string& author, long when, const std::string& message,
                                     const std::string& path, const std::string& content) {
        return "commit refs/heads/main\ncommitter " + author + " <a@example.com> " + std::to_string(when) +
               " +0200\ndata " + std::to_string(message.size()) + "\n" + message + "\nM 100644 inline " + path +
               "\ndata " + std::to_string(content.size()) + "\n" + content + "\n";
    }

    // A clone of the cloud with a local identity.
    std::string clone(const std::string& name) {
        std::string dir = (tmp_ / name).string();
        git(tmp_.string(), {"clone", "-q", cloud_, dir});
        git(dir, {"config", "user.name", name});
        git(dir, {"config", "user.email", name + "@example.com"});
        return dir;
    }

    // The usual start: a first clone with one docs page and a README, pushed to the cloud.
    std::string seeded_clone(const std::string& name = "alice") {
        std::string dir = clone(name);
        write(dir, ".project/docs/index.md", "# Home\n");
        write(dir, "README.md", "readme\n");
        commit_all(dir, "initial");
        git(dir, {"push", "-q", "-u", "origin", "main"});
        return dir;
    }

    static void write(const std::string& repo, const std::string& rel, const std::string& content) {
        fs::path p = fs::path(repo) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << content;
    }

    static std::string read(const std::string& repo, const std::string& rel) {
        std::ifstream in(fs::path(repo) / rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    void commit_all(const std::string& repo, const std::string& message) {
        git(repo, {"add", "-A"});
        git(repo, {"commit", "-q", "-m", message});
    }

    std::string head(const std::string& repo) {
        std::string h = git(repo, {"rev-parse", "HEAD"});
        while (!h.empty() && h.back() == '\n') h.pop_back();
        return h;
    }

    Dispatcher& dispatcher() {
        if (!dispatcher_) {
            dispatcher_ = std::make_unique<Dispatcher>(2);
            register_git_commands(*dispatcher_);
        }
        return *dispatcher_;
    }

    Outcome call(const std::string& name, Json args) { return dispatcher().call_wait(name, args); }

    // The command's result; the test fails when the command failed.
    Json ok(const std::string& name, Json args) {
        Outcome o = call(name, args);
        EXPECT_TRUE(o.ok) << name << " failed: " << o.value.dump();
        return o.value;
    }

    // The command's error text parsed as a git error record.
    Json git_error(const std::string& name, Json args) {
        Outcome o = call(name, args);
        EXPECT_FALSE(o.ok) << name << " succeeded with " << o.value.dump();
        if (o.ok || !o.value.is_string()) return nullptr;
        return Json::parse(o.value.get<std::string>());
    }

    // The plain error text of a failed command.
    std::string error_text(const std::string& name, Json args) {
        Outcome o = call(name, args);
        EXPECT_FALSE(o.ok) << name << " succeeded with " << o.value.dump();
        return o.value.is_string() ? o.value.get<std::string>() : o.value.dump();
    }

    static Json root(const std::string& repo) { return Json{{"projectRoot", repo}}; }

    fs::path tmp_;
    std::string cloud_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace docs::testing
