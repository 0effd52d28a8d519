/*
 * Checks how the app reads and runs an external command line tool. The first part feeds literal
 * output to the parsers; the second runs the commands through a CommandTable against a fake
 * executable that the CliCommands fixture puts first on the PATH. Tests steer the outcome through
 * the environment and the file system: a version variable, a private install under HOME, or a PATH
 * whose program is silent, not executable or absent. Steps inside a test build on each other, for
 * example a sign-in before a listing.
 */
#include "core/provision/cli.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "core/docs/asset_scope.h"
#include "core/commands.h"
#include "support/temp_tree.h"
#include "support/command_table.h"
#include "support/env_guard.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

// --- reading the CLI's output ---

TEST(CliParse, VersionWord) {
    struct Case {
        const char* out;
        std::optional<std::string> word;
    } cases[] = {
        {"0.9.5\n", "0.9.5"},
        {"@tolvarine-labs/cli 1.10.0.2 linux-x64 node-v22.13.0\n", "1.10.0.2"},
        {"tolvarine/0.9.5\n", std::nullopt},  // glued to a name
        {"v0.9.5\n", std::nullopt},
        {"0.9\n", std::nullopt},
        {"0..9.5 1.2.3.", std::nullopt},  // empty parts
        {"0.9.5-beta 0.9.6", "0.9.6"},
        {"version:\t2.0.1\r\n", "2.0.1"},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_version_word(c.out), c.word) << c.out;
}

TEST(CliParse, Whoami) {
    // Blanks around a value and leading `@` signs are dropped, and Orgs is split at commas with
    // empty items left out, so `acme, , beta` gives two. A failed exit or a not-signed-in phrase,
    // on either stream and even with odd capitals, outranks the fields: a Handle line next to it
    // still yields logged_out.
    struct Case {
        std::string out, err;
        bool succeeded;
        const char* record;
    } cases[] = {
        {"  Handle: @@ada\nEmail: ada@example.com\n\tOrgs: acme, , beta \n", "", true,
         R"({"status":"logged_in","handle":"ada","email":"ada@example.com","orgs":["acme","beta"]})"},
        // An empty value is skipped for a later line; a value of only "@" is an empty handle.
        {"Handle:\nHandle:   grace\r\nOrgs:\n", "", true,
         R"({"status":"logged_in","handle":"grace","email":null,"orgs":[]})"},
        {"Handle: @@@\n", "", true, R"({"status":"logged_in","handle":"","email":null,"orgs":[]})"},
        // Prefixes are case-sensitive and must start the line.
        {"handle: x\nUser Email: y@z\n", "", true, R"({"status":"logged_in","handle":null,"email":null,"orgs":[]})"},
        // Fields may come on standard error as well.
        {"", "Email: e@x.org", true, R"({"status":"logged_in","handle":null,"email":"e@x.org","orgs":[]})"},
        {"Handle: ada\n", "Warning: You are NOT Logged In", true, R"({"status":"logged_out"})"},
        {"not signed in\nHandle: ada", "", true, R"({"status":"logged_out"})"},
        {"Handle: ada\n", "", false, R"({"status":"logged_out"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_whoami(c.out, c.err, c.succeeded).dump(), c.record) << c.out;
}

// Turns an unexpected success into a text that matches no expected prefix, so the caller's
// comparison fails without calling error().
std::string repo_list_error(std::string_view out) {
    auto r = parse_repo_list(out);
    return r ? "(no error)" : r.error().message;
}

TEST(CliParse, RepoListReadsTheArrayAfterNotices) {
    // The notices before the array are skipped, and an item is cut down to its four known fields
    // in a fixed order: `extra` goes, and the 5 under the nested ravo_repo_id is not mistaken for
    // the item's own. The bytes C3 A9 are é in UTF-8.
    const std::string out =
        "Fetching repositories… done\n"
        "Update available: 0.9.7\n"
        "[{\"folder\": \"hb\", \"extra\": {\"deep\": [1, {\"ravo_repo_id\": 5}]}, \"name\": \"Handbook\",\n"
        "  \"project_id\": \"p1\", \"ravo_repo_id\": \"acme/handbook\", \"n\": null},\n"
        " {\"ravo_repo_id\": \"x\", \"project_id\": \"p2\", \"name\": \"\xC3\xA9\", \"folder\": \"\"}]\n\n";
    EXPECT_EQ(parse_repo_list(out).value().dump(),
              R"([{"ravo_repo_id":"acme/handbook","project_id":"p1","name":"Handbook","folder":"hb"},)"
              R"({"ravo_repo_id":"x","project_id":"p2","name":"é","folder":""}])");
    EXPECT_EQ(parse_repo_list("notice\n[]").value().dump(), "[]");
}

TEST(CliParse, RepoListFailures) {
    const std::string ok = R"({"ravo_repo_id":"a","project_id":"p","name":"n","folder":"f"})";
    // Reading starts at the first `[`, so one inside a notice already spoils the parse, and text
    // after the array does too. The row with 5000 nested brackets needs an ordinary error in place
    // of a stack overflow.
    struct Case {
        std::string out;
        std::string error_start;
    } cases[] = {
        {"nothing to see\n", "no JSON in CLI output"},
        {"Syncing [1/2]\n[" + ok + "]", "failed to parse repo list: "},  // "[" in a notice
        {"[" + ok + "]\nDone.\n", "failed to parse repo list: "},          // trailing text
        {"[" + ok + "] []", "failed to parse repo list: "},
        {R"([{"ravo_repo_id":"a","project_id":"p","name":"n"}])", "failed to parse repo list: missing field `folder`"},
        {R"([{"ravo_repo_id":"a","project_id":"p","name":"n","folder":"f","name":"m"}])",
         "failed to parse repo list: duplicate field `name`"},
        {R"([{"ravo_repo_id":7,"project_id":"p","name":"n","folder":"f"}])", "failed to parse repo list: invalid type"},
        {R"([{"ravo_repo_id":"a","project_id":["p"],"name":"n","folder":"f"}])", "failed to parse repo list: invalid type"},
        {"[" + ok + ", \"x\"]", "failed to parse repo list: invalid type"},
        {"[" + ok + ", [" + ok + "]]", "failed to parse repo list: invalid type"},
        {"[" + ok, "failed to parse repo list: "},
        {"[" + std::string(5000, '[') + std::string(5000, ']') + "]", "failed to parse repo list: "},
    };
    for (const auto& c : cases) {
        std::string e = repo_list_error(c.out);
        // Only the start is compared, which leaves the rest of the parser's wording free. The
        // input is cut to 80 characters because the nested row is 10002 long.
        EXPECT_TRUE(e.starts_with(c.error_start)) << c.out.substr(0, 80) << "\n→ " << e;
    }
}

TEST(CliParse, CloneFolder) {
    // The folder is the last part of the id under the parent, however many parts come before. An
    // id ending in `/` has an empty last part and gives the parent itself, which the SilentCli
    // test relies on.
    EXPECT_EQ(clone_folder("/home/u/src", "acme/handbook"), fs::path("/home/u/src/handbook"));
    EXPECT_EQ(clone_folder("/home/u/src/", "acme/team/handbook"), fs::path("/home/u/src/handbook"));
    EXPECT_EQ(clone_folder("/home/u/src", "handbook"), fs::path("/home/u/src/handbook"));
    EXPECT_EQ(clone_folder("/home/u/src", "acme/"), fs::path("/home/u/src"));
}

// --- the commands against the stand-in CLI ---

using docs::test::EnvGuard;

class CliCommands : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = tmp_.mkdir("home");
        cloud_ = tmp_ / "cloud";
        bin_ = tmp_.mkdir("bin");
        fs::create_symlink(fs::path(STANDIN_CLI_DIR) / "tolvarine", bin_ / "tolvarine");
        orig_path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        env_.set("HOME", home_.string());
        // The fake goes in front, so it wins over an installed CLI, while the rest of the PATH
        // still supplies git and the shell tools.
        env_.set("PATH", bin_.string() + ":" + orig_path_);
        env_.set("TOLVARINE_STANDIN_CLOUD", cloud_.string());
        // Drops a value inherited from the caller's shell, so the fake reports its default, 0.9.6.
        env_.set("TOLVARINE_STANDIN_VERSION", std::nullopt);
        env_.set("TOLVARINE_STANDIN_LOGIN_DELAY_MS", "150");
        // Keeps the user's and the machine's git settings out of the clones.
        env_.set("GIT_CONFIG_GLOBAL", "/dev/null");
        env_.set("GIT_CONFIG_NOSYSTEM", "1");
    }

    // Drives the stand-in's own administration entry; fails the test on error.
    void standin(std::vector<std::string> args) {
        args.insert(args.begin(), "stand-in");
        ProcessResult r = run_process({"tolvarine", args, "", {}, {}}).value();
        // ASSERT leaves just this helper; the test that called it goes on, already marked as
        // failed.
        ASSERT_TRUE(r.exited && r.code == 0) << r.err;
    }

    Outcome call(const std::string& name, const Json& args = Json::object()) { return table_.call(name, args); }
    // ok and error record a mismatch but return the value anyway, so later lines of a test still
    // run. error dumps a value that is not a string, so that a surprise result shows up in the
    // comparison.
    Json ok(const std::string& name, const Json& args = Json::object()) {
        Outcome o = call(name, args);
        EXPECT_TRUE(o.ok) << name << ": " << o.value.dump();
        return o.value;
    }
    std::string error(const std::string& name, const Json& args = Json::object()) {
        Outcome o = call(name, args);
        EXPECT_FALSE(o.ok) << name << " succeeded: " << o.value.dump();
        return o.value.is_string() ? o.value.get<std::string>() : o.value.dump();
    }

    // tmp_.write takes a path relative to the tree, hence the conversion. With executable false
    // the file gets mode 0644: it can be found on the PATH but not started.
    fs::path script(const fs::path& file, const std::string& body, bool executable = true) {
        tmp_.write(fs::relative(file, tmp_.root()).string(), "#!/bin/sh\n" + body);
        fs::permissions(file, executable ? fs::perms(0755) : fs::perms(0644));
        return file;
    }

    test::TempTree tmp_;
    EnvGuard env_;
    fs::path home_, cloud_, bin_;
    // The PATH as it was before SetUp, for tests that need it without the fake in front.
    std::string orig_path_;
    test::CommandTable table_;  // last: joined before the folders above go
};

TEST_F(CliCommands, VersionFromPathOrPrivateInstall) {
    EXPECT_EQ(ok("cli_version"), "0.9.6");
    env_.set("TOLVARINE_STANDIN_VERSION", "0.9.4");
    EXPECT_EQ(ok("cli_version"), "0.9.4");
    // `1.0` has two parts and so is no version word; the command then answers null and not an
    // error.
    env_.set("TOLVARINE_STANDIN_VERSION", "1.0");
    EXPECT_EQ(ok("cli_version"), nullptr);

    // A private install wins over the PATH, also when it is a link to the program.
    auto target = script(tmp_ / "private-cli", "echo 'cli 7.7.7'\n");
    fs::path bin = home_ / ".tolvarine/cli/node_modules/.bin";
    fs::create_directories(bin);
    fs::create_symlink(target, bin / "tolvarine");
    // The link itself is returned, not the program it points to.
    EXPECT_EQ(cli_executable(), (bin / "tolvarine").string());
    EXPECT_EQ(ok("cli_version"), "7.7.7");
}

// npm installs the CLI as a `#!/usr/bin/env node` script; on a machine whose only Node.js
// is the private one, every run of it must find that one, and so must what it starts.
TEST_F(CliCommands, TheCliRunsOnThePrivateNodeWithoutASystemOne) {
    const fs::path node_bin = home_ / ".tolvarine/node/node-v22.13.0-linux-x64/bin";
    // A stand-in node that runs the script it is given with the shell.
    script(node_bin / "node", "exec /bin/sh \"$@\"\n");
    const fs::path marker = tmp_ / "signed-in";
    const fs::path cli = home_ / ".tolvarine/cli/node_modules/.bin/tolvarine";
    // Written directly because script() would put a /bin/sh line on top, and the `env node` line
    // is the point here. The script asks a child shell where node is and reports the answer
    // through the Email line, or through the marker file for login, so the test can see the PATH
    // that its children get.
    tmp_.write(fs::relative(cli, tmp_.root()).string(),
               "#!/usr/bin/env node\n"
               "child_node=$(/bin/sh -c 'command -v node')\n"
               "case \"$1\" in\n"
               "  --version) echo \"cli 3.2.1\" ;;\n"
               "  whoami) echo 'Handle: @ada'; echo \"Email: $child_node\" ;;\n"
               "  login) echo \"$child_node\" > '" + marker.string() + "' ;;\n"
               "esac\n");
    fs::permissions(cli, fs::perms(0755));
    // `env` looks node up on the PATH, and this folder is empty, so the runs below work only if
    // the command itself adds the private node's folder for the child.
    env_.set("PATH", tmp_.mkdir("no-node-here").string());  // no system Node.js at all

    EXPECT_EQ(ok("cli_version"), "3.2.1");
    EXPECT_EQ(ok("cli_whoami").dump(), Json({{"status", "logged_in"}, {"handle", "ada"},
                                             {"email", (node_bin / "node").string()}, {"orgs", Json::array()}})
                                           .dump());
    EXPECT_EQ(ok("cli_login"), nullptr);
    // Login returns before the CLI has finished, so the marker is polled for, up to 100 times 50
    // ms, or 5 s.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::read_file(marker), (node_bin / "node").string() + "\n");
}

TEST_F(CliCommands, SignInAndOut) {
    EXPECT_EQ(ok("cli_whoami").dump(), R"({"status":"logged_out"})");
    EXPECT_EQ(error("cli_logout"), "Error: Not logged in.");

    // Sign-in returns at once; the account shows up once the CLI has finished.
    EXPECT_EQ(ok("cli_login"), nullptr);
    Json account;
    // Polls for about 10 s at most, 100 rounds of 100 ms plus the calls. If the sign-in never
    // shows, the last answer falls through to the comparison and fails there.
    for (int i = 0; i < 100; ++i) {
        account = ok("cli_whoami");
        if (account["status"] == "logged_in") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(account.dump(),
              R"({"status":"logged_in","handle":"demo","email":"demo@tolvarine.example","orgs":["acme"]})");

    EXPECT_EQ(ok("cli_logout").dump(), R"({"status":"logged_out"})");

    standin({"login-as", "@ada", "--email", "ada@example.org", "--orgs", "acme, beta"});
    EXPECT_EQ(ok("cli_whoami").dump(),
              R"({"status":"logged_in","handle":"ada","email":"ada@example.org","orgs":["acme","beta"]})");
}

TEST_F(CliCommands, ListAndClone) {
    EXPECT_EQ(error("cli_repo_list"), "Error: Not logged in. Run `tolvarine login` first.");
    standin({"add-repo", "Team Handbook", "--docs"});
    // Sets org, project id and folder by hand, so the whole record can be compared below. The
    // first repository gets no project id here, so just its derived id, acme/team-handbook, is
    // checked.
    standin({"add-repo", "Bare API", "--org", "beta", "--project-id", "prj_42", "--folder", "api"});
    standin({"login-as", "ada"});

    Json list = ok("cli_repo_list");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].dump(), R"({"ravo_repo_id":"beta/bare-api","project_id":"prj_42","name":"Bare API","folder":"api"})");
    EXPECT_EQ(list[0]["ravo_repo_id"], "acme/team-handbook");

    fs::path parent = tmp_.mkdir("src");
    Json path = ok("cli_repo_clone", {{"repoId", "acme/team-handbook"}, {"parentDir", parent.string()}});
    EXPECT_EQ(path, (parent / "team-handbook").string());
    EXPECT_TRUE(fs::is_regular_file(parent / "team-handbook/.project/docs/index.md"));
    // Asks git itself, since the folder's files alone would not show that it has an origin remote.
    ProcessResult origin = run_process({"git", {"-C", path.get<std::string>(), "remote", "get-url", "origin"}, "", {}, {}}).value();
    EXPECT_EQ(origin.code, 0) << origin.err;

    // A project without docs still comes with its .project folder.
    EXPECT_EQ(ok("cli_repo_clone", {{"repoId", "beta/bare-api"}, {"parentDir", parent.string()}}),
              (parent / "bare-api").string());
    EXPECT_TRUE(fs::is_directory(parent / "bare-api/.project"));
    EXPECT_FALSE(fs::exists(parent / "bare-api/.project/docs"));

    EXPECT_EQ(error("cli_repo_clone", {{"repoId", "acme/team-handbook"}, {"parentDir", parent.string()}}),
              "Error: Destination '" + (parent / "team-handbook").string() +
                  "' already exists and is not an empty folder.");
    EXPECT_EQ(error("cli_repo_clone", {{"repoId", "acme/nope"}, {"parentDir", parent.string()}}),
              "Error: Repository 'acme/nope' not found.");
    // A plain file in the parent's place is refused with the same text as a missing folder.
    fs::path file = tmp_.write("a-file", "x");
    EXPECT_EQ(error("cli_repo_clone", {{"repoId", "acme/team-handbook"}, {"parentDir", file.string()}}),
              "Target folder doesn't exist: " + file.string());
    EXPECT_EQ(error("cli_repo_clone", {{"repoId", "acme/team-handbook"}}),
              "invalid args `parentDir` for command `cli_repo_clone`: missing field `parentDir`");
}

// A CLI that exits with a given status and prints nothing: the commands' own fallbacks.
TEST_F(CliCommands, SilentCli) {
    fs::path fake = tmp_.mkdir("fake");
    script(fake / "tolvarine", "exit \"$FAKE_STATUS\"\n");
    // Takes the fixture's fake out of play: orig_path_ was saved before bin_ was put in front.
    env_.set("PATH", fake.string() + ":" + orig_path_);
    fs::path parent = tmp_.mkdir("src");

    env_.set("FAKE_STATUS", "3");
    EXPECT_EQ(ok("cli_version"), nullptr);
    EXPECT_EQ(ok("cli_whoami").dump(), R"({"status":"logged_out"})");
    // With nothing printed, logout's error is empty, whereas list and clone put in a text of their
    // own.
    EXPECT_EQ(error("cli_logout"), "");
    EXPECT_EQ(error("cli_repo_list"), "repo list failed");
    EXPECT_EQ(error("cli_repo_clone", {{"repoId", "a/b"}, {"parentDir", parent.string()}}), "clone failed");

    // With exit code 0 and no output, whoami counts as signed in with empty fields, while clone
    // does not settle for the exit code: the target folder must exist afterwards.
    env_.set("FAKE_STATUS", "0");
    EXPECT_EQ(ok("cli_whoami").dump(), R"({"status":"logged_in","handle":null,"email":null,"orgs":[]})");
    EXPECT_EQ(error("cli_repo_list"), "no JSON in CLI output");
    EXPECT_EQ(error("cli_repo_clone", {{"repoId", "acme/handbook"}, {"parentDir", parent.string()}}),
              "Clone succeeded but " + (parent / "handbook").string() + " not found — check CLI output");
    // clone_folder gives the parent for `acme/`, and that folder exists, so the check passes.
    EXPECT_EQ(ok("cli_repo_clone", {{"repoId", "acme/"}, {"parentDir", parent.string()}}), parent.string());
}

TEST_F(CliCommands, CliThatCannotStart) {
    fs::path parent = tmp_.mkdir("src");
    const std::string denied = "Permission denied (os error 13)";
    // A missing program and one that cannot be executed fail in different ways: most commands
    // report the first as not installed and the second with the system's error 13.
    struct Case {
        const char* name;
        bool present;  // a non-executable `tolvarine` on the PATH
    } cases[] = {{"missing", false}, {"not executable", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = tmp_.mkdir(std::string("path-") + (c.present ? "x" : "none"));
        if (c.present) script(dir / "tolvarine", "echo 1.2.3\n", false);
        // This folder is the whole PATH, so no other copy can be found.
        env_.set("PATH", dir.string());

        EXPECT_EQ(ok("cli_version"), nullptr);
        EXPECT_EQ(ok("cli_whoami").dump(), c.present ? R"({"status":"error","message":"spawn failed: )" + denied + "\"}"
                                                     : R"({"status":"not_installed"})");
        EXPECT_EQ(error("cli_login"), c.present ? "Failed to start sign-in: " + denied
                                                : "Tolvarine CLI not installed — install from https://tolvarine.example");
        // Logout has no wording for a missing CLI and shows the system's error in both cases.
        EXPECT_EQ(error("cli_logout"),
                  "logout failed: " + (c.present ? denied : "No such file or directory (os error 2)"));
        EXPECT_EQ(error("cli_repo_list"), c.present ? "repo list failed: " + denied : "Tolvarine CLI not installed");
        EXPECT_EQ(error("cli_repo_clone", {{"repoId", "a/b"}, {"parentDir", parent.string()}}),
                  c.present ? "clone failed: " + denied : "Tolvarine CLI not installed");
        // The folder is checked before anything is started.
        EXPECT_EQ(error("cli_repo_clone", {{"repoId", "a/b"}, {"parentDir", (parent / "gone").string()}}),
                  "Target folder doesn't exist: " + (parent / "gone").string());
    }
}

}  // namespace
}  // namespace docs
