/*
 * Drives the commands that install a private Node.js release, report npm's status and install the
 * command-line package, with a loopback server in place of the download site. The fixture points
 * HOME, PATH and the download base at its own folders and server; a test picks the server's reply
 * or plants a fake npm script, sends a command through the dispatcher, then compares the answer,
 * the emitted events and the files on disk. The reply has to be set before the command is sent,
 * since the server's handler reads that shared field. Separate tests cover the unpacker, the
 * lookup of the home folder, and both installers run by an account without one.
 */
#include "core/provision/node_install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>
#include <mutex>
#include <random>

#include "core/docs/asset_scope.h"
#include "core/commands.h"
#include "core/base/paths.h"
#include "support/errors.h"
#include "support/node_release.h"
#include "support/temp_tree.h"
#include "support/command_table.h"
#include "support/env_guard.h"

namespace docs {
namespace {

namespace fs = std::filesystem;

using Event = test::RecordingEmitter::Event;

using docs::test::EnvGuard;

// The same seed gives the same bytes on each run. Random data hardly compresses, so an archive
// holding it stays about as large as n, which the progress checks rely on to see several pieces.
std::string random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(gen());
    return s;
}

// Has to agree with the release the installer asks for: the tests compare the requested path with
// kArchivePath and look for npm below this folder. Some tests spell the archive name out, so a new
// version has to be changed there too.
const std::string kRelease = "node-v22.13.0-linux-x64";
const std::string kArchivePath = "/mirror/dist/v22.13.0/node-v22.13.0-linux-x64.tar.gz";

// A release laid out like the real one: bin/npm is a relative link into lib (listed
// before its target), and npm finds `node` only through the PATH it is given.
std::vector<test::TarEntry> fake_release(const std::string& node_version = "10.9.2-private") {
    using E = test::TarEntry;
    // The order matters to DownloadFailures, which overwrites entries[4], the npm-cli.js script.
    // That script runs whichever `node` comes first on PATH, so the version npm reports shows
    // which node was found.
    return {
        {kRelease + "/", E::Dir, "", 0755},
        {kRelease + "/bin", E::Dir, "", 0755},
        {kRelease + "/bin/npm", E::Symlink, "../lib/node_modules/npm/bin/npm-cli.js"},
        {kRelease + "/bin/node", E::File, "#!/bin/sh\necho " + node_version + "\n", 0755},
        {kRelease + "/lib/node_modules/npm/bin/npm-cli.js", E::File, "#!/bin/sh\nexec node --version\n", 0755},
        {kRelease + "/share/padding.bin", E::File, random_bytes(300000, 7)},
    };
}

class NodeInstall : public ::testing::Test {
protected:
    // The test's own bin folder goes in front of the inherited PATH, so a planted npm wins over
    // one on the machine while ordinary tools are still found. Tests that need npm to be absent
    // replace PATH altogether.
    void SetUp() override {
        home_ = tmp_.mkdir("home");
        root_ = home_ / ".tolvarine/node";
        outside_ = tmp_.mkdir("outside");
        // Target of the hard link cases; its content is compared after each archive, because a
        // listing of names would not show a write through such a link.
        tmp_.write("outside/secret", "keep me\n");
        path_bin_ = tmp_.mkdir("path-bin");
        orig_path_ = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
        env_.set("HOME", home_.string());
        env_.set("PATH", path_bin_.string() + ":" + orig_path_);
        // Ends in a slash, yet kArchivePath has a single one after "mirror", so the installer has
        // to join the two without doubling it. DownloadFailures uses bases without the slash.
        env_.set("TOLVARINE_NODE_DIST_BASE", server_.base() + "/mirror/");
        // libsoup's proxy lookup reads GSettings, whose default backend would leave a
        // dconf cache in the test home.
        env_.set("GSETTINGS_BACKEND", "memory");
    }

    // The reply and the events that had been emitted when it arrived.
    struct Answer {
        Outcome outcome;
        std::vector<Event> events;
    };
    // Blocks until the reply arrives. The events are taken inside the callback, so the answer
    // holds what was emitted up to the reply and nothing later, and the next call starts with an
    // empty recorder. Capturing `done` by reference works because the function waits on its future
    // before returning.
    Answer call(const std::string& name) {
        std::promise<Answer> done;
        dispatcher_.call(name, Json::object(), {}, [&](Outcome o) { done.set_value({std::move(o), emitter_.take()}); });
        return done.get_future().get();
    }
    // Uses EXPECT rather than ASSERT, so an unexpected success is recorded and its value still
    // goes back to the caller. A string is returned without JSON quotes, so tests can compare
    // plain messages.
    std::string error(const std::string& name) {
        Answer a = call(name);
        EXPECT_FALSE(a.outcome.ok) << name << " succeeded: " << a.outcome.value.dump();
        return a.outcome.value.is_string() ? a.outcome.value.get<std::string>() : a.outcome.value.dump();
    }
    std::string npm_status_text() { return call("cli_npm_status").outcome.value.dump(); }

    // The lock pairs with the one in the server's handler. The reply stays in force until it is
    // replaced, so repeated requests get the same answer.
    void serve(test::HttpReply reply) {
        std::lock_guard lock(reply_mu_);
        reply_ = std::move(reply);
    }
    // Each archive gets a new file name, because the reply refers to the file by path. The
    // "served-" prefix is also what outside_view() skips, so the two have to change together.
    void serve_archive(const std::vector<test::TarEntry>& entries, bool content_length = true) {
        fs::path file = tmp_ / ("served-" + std::to_string(served_++) + ".tar.gz");
        test::write_tar_gz(file, entries);
        test::HttpReply r;
        r.file = file;
        r.content_length = content_length;
        serve(r);
    }

    // The stream is a temporary that closes at the end of its statement. That matters because
    // Linux refuses to execute a file that is still open for writing.
    fs::path script(const fs::path& file, const std::string& body, fs::perms perms = fs::perms(0755)) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\n" << body;
        fs::permissions(file, perms);
        return file;
    }

    // Everything in the test folder except the Node root and the served archives.
    std::vector<std::string> outside_view() const {
        // Holds names and link targets but no file contents, so a changed file has to be detected
        // separately.
        std::vector<std::string> out;
        for (auto& line : listing(tmp_.root())) {
            // ".tolvarine" is skipped as well as the Node root, since the first install creates it
            // after the snapshot for comparison was taken.
            if (line.starts_with("served-") || line == "home/.tolvarine" || line.starts_with("home/.tolvarine/node"))
                continue;
            out.push_back(line);
        }
        return out;
    }

    // Everything below `dir` as "path" or "path -> target", sorted.
    static std::vector<std::string> listing(const fs::path& dir) {
        std::vector<std::string> out;
        // The iterator does not descend into linked folders by default, so a link gives one line
        // and a link to a parent cannot cause an endless walk.
        for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
            std::string line = it->path().lexically_relative(dir).string();
            if (it->is_symlink()) line += " -> " + fs::read_symlink(it->path()).string();
            out.push_back(line);
        }
        // Directory order is unspecified; sorting lets callers compare whole lists.
        std::sort(out.begin(), out.end());
        return out;
    }

    test::TempTree tmp_;
    EnvGuard env_;
    fs::path home_, root_, outside_, path_bin_;
    std::string orig_path_;
    // The mutex and the reply are declared before server_, so they are destroyed after it and the
    // handler cannot outlive what it reads.
    std::mutex reply_mu_;
    test::HttpReply reply_;
    int served_ = 0;
    // Answers every path alike; a test that cares about the address looks at server_.paths(). The
    // reply is copied before the lock is released.
    test::LoopbackHttp server_{[this](const std::string&) {
        std::lock_guard lock(reply_mu_);
        return reply_;
    }};
    test::CommandTable table_;  // last: joined before the folders and the server go
    // These references bind to members of table_ and therefore have to be declared after it.
    test::RecordingEmitter& emitter_ = table_.emitter;
    Dispatcher& dispatcher_ = table_.dispatcher;
};

// The npm on PATH answers first, with the spaces around its version trimmed. After the install the
// private one has to win, although the other is still on PATH.
TEST_F(NodeInstall, DownloadsUnpacksAndPrefersThePrivateNpm) {
    script(path_bin_ / "npm", "echo ' 9.9.9-path '\n");
    EXPECT_EQ(npm_status_text(), R"({"status":"available","version":"9.9.9-path"})");

    for (bool content_length : {true, false}) {
        SCOPED_TRACE(content_length ? "with Content-Length" : "without Content-Length");
        serve_archive(fake_release(), content_length);
        // The archive's size on disk is the length of the body sent, so it has to match both the
        // announced total and the last progress value.
        const std::uint64_t size = fs::file_size(reply_.file);
        if (!content_length) {
            // A second run unpacks over the first one in place.
            std::ofstream(root_ / kRelease / "bin/node") << "stale";
        }

        Answer a = call("cli_install_node");
        ASSERT_TRUE(a.outcome.ok) << a.outcome.value.dump();
        EXPECT_EQ(a.outcome.value, root_.string());
        EXPECT_EQ(server_.paths().back(), kArchivePath);

        // Progress for every piece, then the extraction line, then the end.
        ASSERT_GE(a.events.size(), 4u);
        // Walks the leading run of progress events, whose counts have to grow strictly. Afterwards
        // i is the number of such events: with 3 of them the whole list has to hold 5.
        std::uint64_t last = 0;
        size_t i = 0;
        for (; i < a.events.size() && a.events[i].name == "node-install:progress"; ++i) {
            const Json& p = a.events[i].payload;
            // The expected object reuses the event's own count, so this line pins the members,
            // their order and the total, which is 0 when no length was sent. The count itself is
            // checked by the lines below it.
            EXPECT_EQ(p.dump(), Json({{"downloaded", p["downloaded"]}, {"total", content_length ? size : 0}}).dump());
            EXPECT_GT(p["downloaded"].get<std::uint64_t>(), last);
            last = p["downloaded"].get<std::uint64_t>();
        }
        EXPECT_GE(i, 3u) << "a 300 kB body arrives in several pieces";
        EXPECT_EQ(last, size);
        ASSERT_EQ(a.events.size(), i + 2);
        EXPECT_EQ(a.events[i].name, "node-install:line");
        EXPECT_EQ(a.events[i].payload, "Extracting archive…");
        EXPECT_EQ(a.events[i + 1].name, "node-installed");
        EXPECT_EQ(a.events[i + 1].payload, root_.string());

        const std::string r = kRelease;
        EXPECT_EQ(listing(root_),
                  (std::vector<std::string>{r, r + "/bin", r + "/bin/node", r + "/bin/npm -> ../lib/node_modules/npm/bin/npm-cli.js",
                                            r + "/lib", r + "/lib/node_modules", r + "/lib/node_modules/npm",
                                            r + "/lib/node_modules/npm/bin", r + "/lib/node_modules/npm/bin/npm-cli.js",
                                            r + "/share", r + "/share/padding.bin"}))
            << "one release, no archive left";
        // On the second pass this file held "stale" before the install, so the match shows that
        // existing files are rewritten.
        EXPECT_EQ(test::read_file(root_ / kRelease / "bin/node"), "#!/bin/sh\necho 10.9.2-private\n");
        EXPECT_EQ(npm_status_text(), R"({"status":"available","version":"10.9.2-private"})");
    }

    fs::path bin = root_ / kRelease / "bin";
    EXPECT_EQ(private_npm(), bin / "npm");
    ProcessSpec spec = npm_command({"--version"});
    EXPECT_EQ(spec.program, (bin / "npm").string());
    // The private bin folder has to lead, because npm's script finds `node` through PATH and would
    // otherwise run with another version or none.
    EXPECT_EQ(spec.env.at("PATH"), bin.string() + ":" + path_bin_.string() + ":" + orig_path_);
}

TEST_F(NodeInstall, NpmStatusReportsEachOutcome) {
    // Replaces PATH instead of extending it, so an npm installed on the machine cannot be found.
    // The fake scripts still run, since they name /bin/sh in full and use shell built-ins.
    env_.set("PATH", path_bin_.string());
    EXPECT_EQ(npm_status_text(), R"({"status":"not_installed"})");
    script(path_bin_ / "npm", "echo 'npm ERR! broken install ' >&2; exit 1\n");
    EXPECT_EQ(npm_status_text(), R"({"status":"error","message":"npm ERR! broken install"})");
    // Without an execute bit the start itself fails, for root too, which gives a different message
    // from an npm that ran and returned an error.
    script(path_bin_ / "npm", "echo 1\n", fs::perms(0644));
    EXPECT_EQ(npm_status_text(),
              R"x({"status":"error","message":"npm spawn failed: Permission denied (os error 13)"})x");
}

TEST_F(NodeInstall, DownloadFailures) {
    const std::string url = server_.base() + kArchivePath;
    const std::string release = fs::path(tmp_ / "release.tar.gz").string();
    test::write_tar_gz(release, fake_release());
    const std::size_t size = fs::file_size(release);
    const std::string broken_npm = "Node downloaded and extracted, but couldn't run `npm --version`. Try the manual install.";

    // The 503 case sends the reason "Busy" but expects "Service Unavailable", so the message has
    // to come from the status code. The two shortened bodies differ in their length header: with
    // it the download notices the gap, without it the close looks like a normal end and the
    // unpacker fails instead.
    struct Case {
        const char* name;
        // Left empty for the two npm cases, whose archives are built inside the loop.
        test::HttpReply reply;
        std::string error_start;
    } cases[] = {
        {"not found", {404, "Not Found", "no such release"}, "download failed: HTTP 404 Not Found for " + url},
        {"server error", {503, "Busy", ""}, "download failed: HTTP 503 Service Unavailable for " + url},
        {"body cut short", {200, "OK", "", release, true, size / 2}, "download stream: "},
        {"connection closed early", {200, "OK", "", release, false, size / 2}, "untar: "},
        {"not an archive", {200, "OK", "<html>mirror down</html>"}, "untar: "},
        {"release without npm", {}, broken_npm},
        {"npm that fails", {}, broken_npm},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case unpacked, so a partial release cannot supply the npm that a
        // later case needs to be absent.
        fs::remove_all(root_);
        if (c.name == std::string("release without npm")) {
            serve_archive({{kRelease + "/bin/node", test::TarEntry::File, "#!/bin/sh\n", 0755}});
        } else if (c.name == std::string("npm that fails")) {
            auto entries = fake_release();
            // Index 4 is npm-cli.js in fake_release(). The archive unpacks normally and the
            // failure appears when npm is run.
            entries[4].data = "#!/bin/sh\nexit 1\n";
            serve_archive(entries);
        } else {
            serve(c.reply);
        }
        const std::string e = error("cli_install_node");
        EXPECT_TRUE(e.starts_with(c.error_start)) << e;
        if (c.error_start.starts_with("download failed")) {
            // HTTP errors are compared in full, address included; the other messages end in
            // details from lower layers, so their start is enough.
            EXPECT_EQ(e, c.error_start);
        }
        // Whatever went wrong, a download cut short included, no archive is left behind.
        EXPECT_FALSE(fs::exists(root_ / "node-v22.13.0-linux-x64.tar.gz"));
    }

    // Nobody listening.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 makes the kernel pick a free port, getsockname reads it back, and closing the socket
    // leaves a port number where a connection should be refused.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(probe);
    env_.set("TOLVARINE_NODE_DIST_BASE", "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    EXPECT_TRUE(error("cli_install_node").starts_with("download request failed: "));

    // Plain HTTP is for loopback only.
    env_.set("TOLVARINE_NODE_DIST_BASE", "http://nodejs.example");
    EXPECT_EQ(error("cli_install_node"), "refusing to download over an insecure address: http://nodejs.example"
                                         "/dist/v22.13.0/node-v22.13.0-linux-x64.tar.gz");
}

// Archives that try to write outside the Node root, or leave a way out behind.
TEST_F(NodeInstall, HostileArchivesStayInsideTheNodeRoot) {
    using E = test::TarEntry;
    // The root is home/.tolvarine/node below the test folder, so three steps up lead through
    // .tolvarine and home to the test folder, where "outside" lies.
    const std::string out = "../../../outside";  // from the Node root
    // Some cases depend on how links resolve. With "d" linking to ".", the text "d/.." looks like
    // the root itself, but on disk it is the root's parent. The link "../.." in a/b ends at the
    // root, while the same link hard-linked at the top level ends in the home folder. In
    // "a/b/../../../../../outside" two steps cancel a/b and three more leave the root.
    struct Case {
        const char* name;
        std::vector<E> entries;
        // The link is planted by the loop, so the archive itself holds a plain file entry and the
        // unpacker has to look at the disk to notice.
        bool plant_link = false;  // a link to the outside already in the Node root
    } cases[] = {
        {"parent component", {{"ok.txt", E::File, "fine"}, {"../../../outside/pwned", E::File, "x"}}},
        {"hidden parent component", {{"a/b/../../../../../outside/pwned", E::File, "x"}}},
        {"absolute path", {{(outside_ / "pwned").string(), E::File, "x"}}},
        {"absolute link then a file through it", {{"esc", E::Symlink, outside_.string()}, {"esc/pwned", E::File, "x"}}},
        {"relative link then a file through it", {{"esc", E::Symlink, out}, {"esc/pwned", E::File, "x"}}},
        {"link to a parent folder", {{"d/esc", E::Symlink, "../.."}}},
        {"hard link to an outside file", {{"h", E::Hardlink, out + "/secret"}}},
        {"hard link by absolute path", {{"h", E::Hardlink, (outside_ / "secret").string()}}},
        {"hard link to a link, read from higher up", {{"a/b/up", E::Symlink, "../.."}, {"up2", E::Hardlink, "a/b/up"}}},
        {"link out through another link", {{"d", E::Symlink, "."}, {"e", E::Symlink, "d/.."}, {"e/outside/pwned", E::File, "x"}}},
        {"dangling link out through another link", {{"d", E::Symlink, "."}, {"e", E::Symlink, "d/../nowhere"}}},
        {"file through a link that points inside", {{"sub", E::Dir}, {"in", E::Symlink, "sub"}, {"in/f", E::File, "x"}}},
        {"file through a link already on disk", {{"planted/pwned", E::File, "x"}}, true},
        {"device node", {{"null", E::CharDevice}}},
    };
    const auto outside_before = outside_view();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes links themselves and not what they point to, so the outside folder survives the
        // cleanup.
        fs::remove_all(root_);
        if (c.plant_link) {
            fs::create_directories(root_);
            fs::create_directory_symlink(outside_, root_ / "planted");
        }
        serve_archive(c.entries);
        const std::string e = error("cli_install_node");
        EXPECT_TRUE(e.starts_with("untar: ")) << e;
        EXPECT_EQ(outside_view(), outside_before);
        EXPECT_EQ(test::read_file(outside_ / "secret"), "keep me\n");
        EXPECT_FALSE(fs::exists(root_ / "node-v22.13.0-linux-x64.tar.gz"));
        // The planted link leads outside on purpose and would fail the scan below. Removing it
        // leaves its target alone.
        if (c.plant_link) fs::remove(root_ / "planted");
        // No link left behind leads out of the Node root.
        const fs::path canonical_root = fs::canonical(root_);
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            if (!entry.is_symlink()) continue;
            // An absolute link target replaces the folder on the left of the slash, so both kinds
            // of link are covered. weakly_canonical also accepts a path that does not exist, which
            // a dangling link needs.
            fs::path resolved = fs::weakly_canonical(entry.path().parent_path() / fs::read_symlink(entry.path()));
            EXPECT_TRUE(is_within(resolved, canonical_root)) << entry.path() << " -> " << resolved;
        }
    }
}

TEST_F(NodeInstall, CliInstallStreamsBothOutputStreams) {
    // npm's input is ours: a marker file stands in for the terminal.
    fs::path marker = tmp_.write("stdin-marker", "");
    int saved_stdin = ::dup(0);
    int marker_fd = ::open(marker.c_str(), O_RDONLY);
    ::dup2(marker_fd, 0);
    ::close(marker_fd);
    // The destructor puts the real standard input back even when an ASSERT leaves the test early;
    // otherwise later tests would go on reading the marker file.
    struct Restore {
        int fd;
        ~Restore() {
            ::dup2(fd, 0);
            ::close(fd);
        }
    } restore{saved_stdin};

    fs::path args_file = tmp_ / "npm-args";
    env_.set("FAKE_NPM_ARGS", args_file.string());
    // Writes its arguments to a file, names its standard input, fills both output streams in turn,
    // then ends with awkward lines: a CRLF end, a byte that is not UTF-8 and a last line without a
    // line feed. FAKE_NPM_STATUS decides whether it exits or kills itself.
    script(path_bin_ / "npm",
           "printf '%s\\n' \"$@\" > \"$FAKE_NPM_ARGS\"\n"
           "echo \"stdin $(readlink /proc/$$/fd/0)\"\n"
           "i=0; while [ $i -lt 400 ]; do echo \"out $i\"; echo \"err $i\" >&2; i=$((i+1)); done\n"
           "printf 'crlf\\r\\n'; printf 'bad \\377\\n'; printf 'no line feed' >&2\n"
           "[ \"$FAKE_NPM_STATUS\" = signal ] && kill -9 $$\n"
           "exit \"$FAKE_NPM_STATUS\"\n");
    const fs::path prefix = home_ / ".tolvarine/cli";

    std::vector<std::string> want_out{"stdin " + marker.string()}, want_err;
    for (int i = 0; i < 400; ++i) {
        want_out.push_back("out " + std::to_string(i));
        want_err.push_back("err " + std::to_string(i));
    }
    want_out.push_back("crlf");
    // Octal 377 is the byte 0xFF, which is never valid in UTF-8; it has to arrive as the
    // replacement character U+FFFD, encoded as EF BF BD.
    want_out.push_back("bad \xEF\xBF\xBD");
    want_err.push_back("no line feed");

    struct Case {
        const char* status;
        std::string error;  // empty: success
    } cases[] = {
        {"0", ""},
        {"1", "npm install exited with status 1"},
        {"signal", "npm install exited with status -1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        env_.set("FAKE_NPM_STATUS", c.status);
        Answer a = call("cli_install");
        if (c.error.empty()) {
            ASSERT_TRUE(a.outcome.ok) << a.outcome.value.dump();
            EXPECT_EQ(a.outcome.value, prefix.string());
            ASSERT_FALSE(a.events.empty());
            EXPECT_EQ(a.events.back().name, "cli-installed");
            EXPECT_EQ(a.events.back().payload, prefix.string());
            // With the closing event removed, what remains has to be output lines only, as in the
            // failing cases.
            a.events.pop_back();
        } else {
            EXPECT_EQ(a.outcome.value, c.error);
        }
        // The fake npm creates no folder, so this one has to come from the command itself, even
        // when npm then fails.
        EXPECT_TRUE(fs::is_directory(prefix));

        // Every line was out before the reply, each stream in its own order.
        std::vector<std::string> got_out, got_err;
        // The order between the two streams is not fixed. Lines are sorted back to their stream by
        // their text, and each list is compared separately.
        for (const auto& e : a.events) {
            ASSERT_EQ(e.name, "cli-install:line");
            const std::string line = e.payload.get<std::string>();
            (line.starts_with("err ") || line == "no line feed" ? got_err : got_out).push_back(line);
        }
        EXPECT_EQ(got_out, want_out);
        EXPECT_EQ(got_err, want_err);
    }
    EXPECT_EQ(test::read_file(args_file),
              "install\n--prefix\n" + prefix.string() + "\n@tolvarine-labs/cli\n--foreground-scripts\n--no-progress\n");
}

TEST_F(NodeInstall, CliInstallWithoutUsableNpm) {
    env_.set("PATH", path_bin_.string());
    EXPECT_EQ(error("cli_install"), "npm not found. Install Node.js from https://nodejs.org first.");
    script(path_bin_ / "npm", "echo 1\n", fs::perms(0644));
    EXPECT_EQ(error("cli_install"), "npm spawn failed: Permission denied (os error 13)");
    EXPECT_TRUE(emitter_.events().empty());

    // A home folder that is a file: neither install folder can be made.
    fs::path file_home = tmp_.write("home-file", "");
    // Creating a folder below a file fails for root as well, unlike a permission check. The npm
    // that cannot start is still on PATH, so the message also shows that cli_install makes its
    // folder before starting npm.
    env_.set("HOME", file_home.string());
    EXPECT_EQ(error("cli_install"),
              "create install dir " + (file_home / ".tolvarine/cli").string() + ": Not a directory (os error 20)");
    EXPECT_EQ(error("cli_install_node"), "create " + (file_home / ".tolvarine/node").string() + ": Not a directory (os error 20)");
}

// The unpacker on its own: its failures before any entry is read.
TEST(NodeArchive, ExtractFailsBeforeReadingAnEntry) {
    test::TempTree tmp;
    const fs::path archive = tmp / "release.tar.gz";
    test::write_tar_gz(archive, {{"a.txt", test::TarEntry::File, "unpacked"}});
    const fs::path file = tmp.write("a-file", "");
    // The first case succeeds, which shows that the archive is sound and that the failures come
    // from the paths.
    struct Case {
        const char* name;
        fs::path archive, dest;
        std::string error;  // empty: unpacks
    } cases[] = {
        {"unpacks", archive, tmp / "out", ""},
        {"missing archive", tmp / "missing.tar.gz", tmp / "out2", std::string("open archive: ") + test::kENOENT},
        {"destination below a file", archive, file / "out",
         "untar: create " + (file / "out").string() + ": Not a directory (os error 20)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::error_of([&] { return extract_node_archive(c.archive, c.dest); }), c.error);
        // Below a plain file the lookup counts as "not found" and returns false instead of
        // throwing.
        EXPECT_EQ(fs::exists(c.dest / "a.txt"), c.error.empty());
    }
    EXPECT_EQ(test::read_file(tmp / "out/a.txt"), "unpacked");
}

TEST(HomeFolder, HomeVariableThenUserDatabase) {
    // 4294967294 is "nobody" on some systems; an id far from any account is safer.
    const uid_t unknown = 3999999;
    // Precondition for the nullopt checks: if the id had an account, the lookup would find a
    // folder.
    ASSERT_EQ(getpwuid(unknown), nullptr);
    EXPECT_EQ(home_dir_for("/srv/me", unknown), fs::path("/srv/me"));
    EXPECT_EQ(home_dir_for("", unknown), std::nullopt);
    // A null HOME, as getenv gives for an unset variable, has to behave like an empty one.
    EXPECT_EQ(home_dir_for(nullptr, unknown), std::nullopt);
    const passwd* self = getpwuid(getuid());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(home_dir_for("", getuid()), fs::path(self->pw_dir));
}

// The installation commands as an account without a user database entry and an empty HOME.
TEST(HomeFolder, InstallsFailWithoutOne) {
    // Switching to another user id needs root, so the test is skipped for ordinary accounts.
    if (getuid() != 0) GTEST_SKIP() << "needs root to run as an unknown user";
    for (const char* command : {"cli_install", "cli_install_node"}) {
        SCOPED_TRACE(command);
        // Runs in a child process because a changed user id would stay with the test program.
        // setpriv demands a choice about supplementary groups when it sets the group id, hence
        // --clear-groups.
        ProcessSpec spec{"setpriv", {"--reuid=3999999", "--regid=3999999", "--clear-groups", INVOKE_BINARY, command},
                         "/", {{"HOME", ""}}, {}};
        ProcessResult r = run_process(spec).value();
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_EQ(r.out, "no home directory\n");
        EXPECT_EQ(r.err, "") << "no event before the failure";
    }
}

}  // namespace
}  // namespace docs
