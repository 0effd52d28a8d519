// The git runners, failure classification and the small shared operations.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/git/runner.h"
#include "support/env_guard.h"
#include "support/errors.h"
#include "support/git_fixture.h"

namespace docs::testing {
namespace {

struct ClassifyCase {
    const char* name;
    std::vector<std::string> args;
    std::string stderr_text;
    std::string expected;
};

TEST(GitClassify, TableOfGitMessages) {
    const std::string dirty =
        "error: Your local changes to the following files would be overwritten by merge:\n"
        "\t.project/docs/index.md\nPlease commit your changes or stash them before you merge.\nAborting";
    const std::vector<ClassifyCase> cases = {
        {"push refused as non-fast-forward", {"push"},
         " ! [rejected]        main -> main (non-fast-forward)\nerror: failed to push some refs to '/x'\n",
         R"({"kind":"push_rejected"})"},
        {"push: capitalised updates were rejected", {"push"}, "hint: Updates Were Rejected because the remote...",
         R"({"kind":"push_rejected"})"},
        {"push: only the word rejected", {"push", "origin"}, " ! [rejected] main -> main (fetch first)",
         R"({"kind":"push_rejected"})"},
        {"push declined by the server carries its text", {"push"},
         "remote: Branch main is protected\n ! [remote rejected] main -> main (pre-receive hook declined)\n",
         R"j({"kind":"push_refused","message":"remote: Branch main is protected\n ! [remote rejected] main -> main )j"
         R"j((pre-receive hook declined)"})j"},
        {"non-fast-forward outside a push", {"fetch"}, " ! [rejected] main -> origin/main  (non-fast-forward)",
         R"({"kind":"diverged"})"},
        {"ff-only pull", {"pull", "--ff-only"}, "hint: Diverging branches\nfatal: Not possible to fast-forward, aborting.",
         R"({"kind":"diverged"})"},
        {"unrelated histories", {"pull", "--no-rebase"}, "fatal: refusing to merge unrelated histories",
         R"({"kind":"diverged"})"},
        {"local changes in the way", {"pull"}, dirty + "\n",
         R"({"kind":"working_tree_dirty","files":[],"message":"error: Your local changes to the following files )"
         R"(would be overwritten by merge:\n\t.project/docs/index.md\nPlease commit your changes or stash them )"
         R"(before you merge.\nAborting"})"},
        {"local changes win over a conflict", {"pull"}, "CONFLICT (content): Merge conflict\nwould be overwritten",
         R"({"kind":"working_tree_dirty","files":[],"message":"CONFLICT (content): Merge conflict\nwould be overwritten"})"},
        {"conflict in capitals", {"stash", "pop"}, "CONFLICT (content): MERGE conflict in a.md",
         R"({"kind":"merge_conflict","files":[]})"},
        {"automatic merge failed", {"pull"}, "Automatic merge failed; fix conflicts and then commit the result.",
         R"({"kind":"merge_conflict","files":[]})"},
        {"conflict without merge or automatic", {"cherry-pick"}, "error: could not apply 1a2b: conflict",
         R"({"kind":"other","message":"error: could not apply 1a2b: conflict"})"},
        {"no tracking information", {"pull"}, "There is NO TRACKING INFORMATION for the current branch.",
         R"({"kind":"no_upstream"})"},
        {"no upstream", {"rev-parse"}, "fatal: no upstream configured for branch 'x'", R"({"kind":"no_upstream"})"},
        {"kelvin sign lower-cases to k", {"pull"}, "no trac\u212Aing information", R"({"kind":"no_upstream"})"},
        {"host not found", {"fetch"}, "fatal: unable to access 'https://h/': Could Not Resolve Host: h\n",
         R"({"kind":"network","message":"fatal: unable to access 'https://h/': Could Not Resolve Host: h"})"},
        {"timed out", {"fetch"}, "ssh: connect to host h port 22: Connection TIMED OUT",
         R"({"kind":"network","message":"ssh: connect to host h port 22: Connection TIMED OUT"})"},
        {"no server at the address", {"push"},
         "fatal: unable to access 'http://127.0.0.1:9/h.git/': Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server",
         R"({"kind":"network","message":"fatal: unable to access 'http://127.0.0.1:9/h.git/': Failed to connect to 127.0.0.1 port 9 after 0 ms: Couldn't connect to server"})"},
        {"refused ssh key", {"push"}, "git@h: Permission denied (publickey).",
         R"({"kind":"network","message":"git@h: Permission denied (publickey)."})"},
        {"empty stderr", {"status"}, "", R"({"kind":"other","message":""})"},
        {"anything else keeps its text", {"status"}, "  fatal: Ünknown thing\n", R"({"kind":"other","message":"fatal: Ünknown thing"})"},
        {"invalid UTF-8 is replaced", {"status"}, "fatal: caf\xE9", "{\"kind\":\"other\",\"message\":\"fatal: caf\xEF\xBF\xBD\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(serialize_git_error(classify_git_error(c.args, c.stderr_text)), c.expected);
    }
}

TEST(GitSummary, FirstNonBlankLineOrFallback) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"", "ok", "ok"},
        {" \n\t\r\n", "Up to date", "Up to date"},
        {"\n   \n  third line  \nfourth", "ok", "third line"},
        {"To /srv/cloud.git\r\n   abc..def  main -> main\r\n", "ok", "To /srv/cloud.git"},
    };
    for (const auto& [text, fallback, expected] : cases) EXPECT_EQ(first_line_summary(text, fallback), expected) << text;
}

TEST(GitPaths, TopLevelPathsBecomeProjectRelative) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {".project/docs/a.md", "", ".project/docs/a.md"},
        {"site/.project/docs/a.md", "site/", ".project/docs/a.md"},
        {"README.md", "apps/site/", "../../README.md"},
        {"apps/other/x.md", "apps/site/", "../other/x.md"},
        {"sitemap/x.md", "site/", "../sitemap/x.md"},  // a shared first letters is not a shared folder
    };
    for (const auto& [path, prefix, expected] : cases) EXPECT_EQ(project_relative(path, prefix), expected) << path;
}

class GitRunnerTest : public GitFixture {};

TEST_F(GitRunnerTest, PlainRunnerNamesTheStepInItsMessage) {
    std::string repo = (tmp_ / "empty").string();
    git(tmp_.string(), {"init", "-q", repo});
    auto r = run_git_plain(repo, {"rev-parse", "--abbrev-ref", "HEAD"});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message.rfind("git rev-parse --abbrev-ref HEAD: fatal: ", 0), 0u) << r.error().message;
    EXPECT_EQ(r.error().errnum, 0);

    auto good = run_git_plain(repo, {"rev-parse", "--is-inside-work-tree"});
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, "true\n");  // output is not trimmed
}

TEST_F(GitRunnerTest, MissingGitIsASpawnFailure) {
    test::EnvGuard env;
    env.set("PATH", (tmp_ / "no-bin").string());
    auto exited = exec_git(tmp_.string(), {"status"});
    GitRun classified = run_git(tmp_.string(), {"status"});
    auto plain = run_git_plain(tmp_.string(), {"status"});
    Outcome push = call("git_push", root(tmp_.string()));

    ASSERT_FALSE(exited.ok());
    EXPECT_EQ(exited.error().errnum, ENOENT);
    ASSERT_FALSE(classified.ok);
    EXPECT_EQ(serialize_git_error(classified.error),
              R"j({"kind":"other","message":"spawn failed: No such file or directory (os error 2)"})j");
    EXPECT_EQ(test::error_of([&] { return plain; }), "git failed to spawn: No such file or directory (os error 2)");
    EXPECT_EQ(plain.error().errnum, ENOENT);
    ASSERT_FALSE(push.ok);
    EXPECT_EQ(push.value, R"j({"kind":"other","message":"git push failed to spawn: No such file or directory (os error 2)"})j");
}

TEST_F(GitRunnerTest, ConflictingFilesListsOnlyUnmergedPathsInGitOrder) {
    std::string alice = seeded_clone("alice");
    std::string bob = clone("bob");
    write(alice, ".project/docs/index.md", "# Alice\n");
    write(alice, ".project/docs/added.md", "alice\n");
    commit_all(alice, "alice");
    git(alice, {"push", "-q"});
    write(bob, ".project/docs/index.md", "# Bob\n");
    write(bob, ".project/docs/added.md", "bob\n");
    write(bob, ".project/docs/plain.md", "bob\n");
    commit_all(bob, "bob");
    write(bob, "README.md", "changed but not in conflict\n");
    git(bob, {"fetch", "-q"});
    EXPECT_FALSE(git_ok(bob, {"merge", "--no-edit", "origin/main"}));

    EXPECT_EQ(conflicting_files(bob), (std::vector<std::string>{".project/docs/added.md", ".project/docs/index.md"}));
    EXPECT_TRUE(conflicting_files((tmp_ / "nowhere").string()).empty());
}

// Answers every HTTP request with 401, so git wants a user name.
class AuthWall {
public:
    AuthWall() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 8);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~AuthWall() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/repo.git"; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string req;
            char buf[4096];
            while (req.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                req.append(buf, size_t(n));
            }
            const std::string resp =
                "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cloud\"\r\n"
                "Content-Length: 0\r\nConnection: close\r\n\r\n";
            (void)!write(c, resp.data(), resp.size());
            close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(GitRunnerTest, CredentialPromptIsRefusedNotAwaited) {
    AuthWall wall;
    std::string repo = seeded_clone();
    git(repo, {"remote", "set-url", "origin", wall.url()});
    Json e = git_error("git_push", root(repo));
    ASSERT_TRUE(e.is_object());
    EXPECT_EQ(e["kind"], "other");
    EXPECT_NE(e["message"].get<std::string>().find("terminal prompts disabled"), std::string::npos) << e.dump();
}

// A remote that wants a password must fail at once: git and ssh must have no terminal to
// ask on, even when the application was started from one.
class GitSshTest : public GitRunnerTest {
protected:
    // A stand-in ssh: it logs its arguments, waits for ever when it could ask on a terminal
    // (as ssh would, for a password), else refuses the way ssh does.
    std::string fake_ssh() {
        const fs::path bin = tmp_ / "fake-bin";
        fs::create_directories(bin);
        write(bin.string(), "ssh",
              "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log_.string() + "'\n"
              "if (exec 3</dev/tty) 2>/dev/null; then sleep 60; exit 1; fi\n"
              "echo 'git@example.invalid: Permission denied (publickey,password).' >&2\nexit 255\n");
        fs::permissions(bin / "ssh", fs::perms::owner_all);
        return (bin / "ssh").string();
    }
    // A clone whose origin is reached over ssh, with a commit to push.
    std::string ssh_clone(const std::string& name) {
        if (!fs::exists(tmp_ / "seed")) seeded_clone("seed");
        std::string repo = clone(name);
        git(repo, {"remote", "set-url", "origin", "ssh://git@example.invalid/cloud.git"});
        write(repo, ".project/docs/index.md", "# Changed by " + name + "\n");
        commit_all(repo, "change");
        return repo;
    }
    std::string logged() { return test::read_file(log_); }

    const fs::path log_ = tmp_ / "ssh.log";
};

TEST_F(GitSshTest, SshRunsInBatchModeUnlessTheUserChoseAnSshCommand) {
    const std::string ssh = fake_ssh();
    struct Case {
        const char* what;
        std::optional<std::string> env_command, env_ssh, config_command;
        const char* logged_option;  // expected in ssh's arguments
        bool batch;
    };
    const Case cases[] = {
        {"nothing chosen: ssh from the PATH, in batch mode", {}, {}, {}, "BatchMode=yes", true},
        {"GIT_SSH_COMMAND", ssh + " -o FromEnv=yes", {}, {}, "FromEnv=yes", false},
        {"GIT_SSH", {}, ssh, {}, "git@example.invalid", false},
        {"core.sshCommand", {}, {}, ssh + " -o FromConfig=yes", "FromConfig=yes", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::EnvGuard env;
        env.set("PATH", (tmp_ / "fake-bin").string() + ":" + std::getenv("PATH"));
        env.set("GIT_SSH_COMMAND", c.env_command);
        env.set("GIT_SSH", c.env_ssh);
        std::string repo = ssh_clone("case" + std::to_string(n++));
        if (c.config_command) git(repo, {"config", "core.sshCommand", *c.config_command});
        fs::remove(log_);

        Json e = git_error("git_push", root(repo));
        EXPECT_EQ(e["kind"], "network") << e.dump();
        EXPECT_NE(e.value("message", "").find("Permission denied (publickey,password)"), std::string::npos) << e.dump();
        EXPECT_NE(logged().find(c.logged_option), std::string::npos) << logged();
        EXPECT_EQ(logged().find("BatchMode=yes") != std::string::npos, c.batch) << logged();
    }
}

TEST_F(GitSshTest, NoTerminalToAskOnWhenStartedFromOne) {
    test::EnvGuard env;
    env.set("GIT_SSH_COMMAND", fake_ssh());  // the user's own command: no batch mode to save us
    const std::string repo = ssh_clone("bob");
    const std::string args = Json{{"projectRoot", repo}}.dump();

    struct Case {
        const char* command;
        const char* kind;
    };
    const Case cases[] = {{"git_push", "network"}, {"git_pull", "network"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The invoke tool on a pseudo-terminal of its own, as when started from a shell; a
        // hang is cut short after 20 s.
        ProcessSpec spec;
        spec.program = "timeout";
        spec.args = {"-s", "KILL", "20", "script", "-qec",
                     std::string(INVOKE_BINARY) + " " + c.command + " '" + args + "'", "/dev/null"};
        const auto start = std::chrono::steady_clock::now();
        ProcessResult r = run_process(spec).value();
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_LT(took, std::chrono::seconds(10)) << r.out;
        EXPECT_NE(r.out.find(std::string("\"kind\":\"") + c.kind + "\""), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Permission denied (publickey,password)"), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace docs::testing
