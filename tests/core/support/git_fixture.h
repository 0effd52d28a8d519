#pragma once
// Throw-away repositories for the git command tests: a bare "cloud" repository
// and clones of it, driven through a real dispatcher with the real git.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/process.h"
#include "core/git/commands.h"
#include "core/ipc/dispatch.h"
#include "support/env_guard.h"
#include "support/temp_tree.h"

namespace docs::testing {

namespace fs = std::filesystem;

class GitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Git must not see the user's configuration, and must speak English.
        env_.set("GIT_CONFIG_GLOBAL", "/dev/null");
        env_.set("GIT_CONFIG_NOSYSTEM", "1");
        env_.set("GIT_CONFIG_COUNT", "1");
        env_.set("GIT_CONFIG_KEY_0", "init.defaultBranch");
        env_.set("GIT_CONFIG_VALUE_0", "main");
        env_.set("LC_ALL", "C.UTF-8");
        env_.set("LANGUAGE", std::nullopt);
        git(tmp_.string(), {"init", "-q", "--bare", cloud_});
    }

    void TearDown() override {
        dispatcher_.reset();  // wait for queued git runs before the folders and the environment go
    }

    // Runs git for the fixture itself; a failure stops the test.
    std::string git(const std::string& cwd, std::vector<std::string> args) {
        ProcessResult r = run(cwd, args);
        if (!r.exited || r.code != 0) {
            std::string cmd;
            for (const auto& a : args) cmd += " " + a;
            ADD_FAILURE() << "git" << cmd << " failed in " << cwd << ": " << r.err;
        }
        return r.out;
    }

    // Runs git and reports only whether it succeeded.
    bool git_ok(const std::string& cwd, std::vector<std::string> args) {
        ProcessResult r = run(cwd, args);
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
        return test::read_file(fs::path(repo) / rel);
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

    // The plain error text of a failed command.
    std::string error_text(const std::string& name, Json args) {
        Outcome o = call(name, args);
        EXPECT_FALSE(o.ok) << name << " succeeded with " << o.value.dump();
        return o.value.is_string() ? o.value.get<std::string>() : o.value.dump();
    }

    // The command's error text parsed as a git error record; null when it is not JSON.
    Json git_error(const std::string& name, Json args) {
        Json record = Json::parse(error_text(name, std::move(args)), nullptr, false);
        return record.is_discarded() ? Json(nullptr) : record;
    }

    static Json root(const std::string& repo) { return Json{{"projectRoot", repo}}; }

    // Destroyed in reverse: the dispatcher first, then the folders, then the environment.
    test::EnvGuard env_;
    test::TempTree tree_;
    const fs::path tmp_ = tree_.root();
    const std::string cloud_ = (tmp_ / "cloud.git").string();
    std::unique_ptr<Dispatcher> dispatcher_;

private:
    static ProcessResult run(const std::string& cwd, const std::vector<std::string>& args) {
        ProcessSpec spec;
        spec.program = "git";
        spec.args = {"-C", cwd};
        spec.args.insert(spec.args.end(), args.begin(), args.end());
        return run_process(spec).value();
    }
};

}  // namespace docs::testing
