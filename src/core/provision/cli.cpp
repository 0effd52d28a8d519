/*
 * Runs the vendor CLI as a child process and turns its exit status and printed text into JSON
 * values or error messages for the dispatcher. Every command but sign-in goes through run_cli,
 * which tells a program that could not be started from one that ran; the handlers then hand the
 * captured output to the parsers further down. Sign-in is only spawned, so its handler returns
 * while the child may still be running. No state is kept between calls: program path and
 * environment are worked out anew for each run, so a fresh private install is picked up by the
 * next command.
 */
#include "core/provision/cli.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/provision/node_install.h"
#include "core/base/paths.h"
#include "core/base/text.h"

namespace docs {

namespace {

constexpr std::string_view kSpace = " \t\n\r\f\v";

// One run of the CLI with its output captured.
struct CliRun {
    // `result` has meaning only when this is Ok, and `errnum` only when it is not.
    enum class Start { Ok, NotFound, Failed } start = Start::Ok;
    int errnum = 0;  // when the start failed
    ProcessResult result;

    // `code` counts only together with `exited`; a child that ended any other way is a failure
    // whatever `code` holds.
    bool succeeded() const { return start == Start::Ok && result.exited && result.code == 0; }
    std::string start_error() const { return os_error(errnum); }
};

// The CLI is an npm script started through `env node`: it, and whatever it starts, must
// find the private Node.js on a machine that has no other.
ProcessSpec cli_command(std::vector<std::string> args) {
    ProcessSpec spec;
    spec.program = cli_executable();
    spec.args = std::move(args);
    put_private_node_first_on_path(spec);
    return spec;
}

CliRun run_cli(std::vector<std::string> args, std::string cwd = {}) {
    CliRun run;
    ProcessSpec spec = cli_command(std::move(args));
    spec.cwd = std::move(cwd);
    auto r = run_process(spec);
    if (!r) {
        run.errnum = r.error().errnum;
        // ENOENT is singled out because most callers word a missing CLI differently from other
        // start errors, which are reported through start_error().
        run.start = run.errnum == ENOENT ? CliRun::Start::NotFound : CliRun::Start::Failed;
        return run;
    }
    run.result = std::move(r).value();
    return run;
}

// The CLI's standard error as a failure message, or `fallback` when it printed none.
std::string stderr_or(const ProcessResult& r, const std::string& fallback) {
    std::string_view text = trim_ascii(r.err);
    return text.empty() ? fallback : std::string(text);
}

// The value of the first line (leading blanks dropped) that starts with `prefix`
// and has something after it.
std::optional<std::string> field(std::string_view text, std::string_view prefix) {
    size_t start = 0;
    // A start equal to text.size() is the empty line after a final newline. When no newline is
    // left, `end` becomes the size and `start` one more, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        const auto b = line.find_first_not_of(kSpace);
        line = b == std::string_view::npos ? std::string_view{} : line.substr(b);
        if (line.starts_with(prefix)) {
            std::string_view value = trim_ascii(line.substr(prefix.size()));
            // A bare prefix does not end the search: "Handle:" followed by a line "Handle: kit"
            // gives "kit".
            if (!value.empty()) return std::string(value);
        }
        start = end + 1;
    }
    return std::nullopt;
}

Json status_only(const char* status) {
    Json j = Json::object();
    j["status"] = status;
    return j;
}

Json status_error(const std::string& message) {
    Json j = status_only("error");
    j["message"] = message;
    return j;
}

// --- repository list ---

const std::array<std::string, 4> kRepoKeys = {"ravo_repo_id", "project_id", "name", "folder"};

// Reads the array of repository objects straight from parse events: a repeated key is
// an error (a DOM would keep the last one silently), ignored values are skipped, and
// nesting is bounded.
class RepoListReader : public nlohmann::json_sax<Json> {
public:
    // Holds finished records only, so its size is also the zero-based index of the repository
    // being read, which the error messages quote.
    Json list = Json::array();
    std::string error;

    bool null() override { return scalar("null"); }
    bool boolean(bool) override { return scalar("a boolean"); }
    bool number_integer(number_integer_t) override { return scalar("a number"); }
    bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
    bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
    bool binary(binary_t&) override { return scalar("binary data"); }

    bool string(string_t& v) override {
        if (depth_ > 2) return true;
        if (depth_ < 2) return fail("invalid type: string, expected a repository object");
        if (field_ >= 0) item_[kRepoKeys[size_t(field_)]] = std::move(v);
        return true;
    }

    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }

    bool end_object() override {
        // The decrement sits in the test so that nested objects are counted down too; only an
        // object closed at depth 2 completes a record.
        if (depth_-- != 2) return true;
        // Same key order whatever order the CLI printed them in.
        Json repo = Json::object();
        // All four keys are required. When several are absent, the message names the first in
        // kRepoKeys order, not in the order printed.
        for (const auto& k : kRepoKeys) {
            if (!item_.contains(k))
                return fail("missing field `" + k + "` in repository " + std::to_string(list.size()));
            repo[k] = std::move(item_[k]);
        }
        list.push_back(std::move(repo));
        return true;
    }
    bool end_array() override {
        --depth_;
        return true;
    }

    bool key(string_t& k) override {
        // Keys inside a nested value must leave field_ and seen_ alone: an ignored object may hold
        // a `name` of its own without counting as a duplicate.
        if (depth_ != 2) return true;
        const auto it = std::find(kRepoKeys.begin(), kRepoKeys.end(), k);
        field_ = it == kRepoKeys.end() ? -1 : int(it - kRepoKeys.begin());
        if (field_ >= 0 && seen_[size_t(field_)])
            return fail("duplicate field `" + k + "` in repository " + std::to_string(list.size()));
        if (field_ >= 0) seen_[size_t(field_)] = true;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        // Drop the library's "[json.exception.parse_error.101] " tag.
        std::string what = ex.what();
        if (auto close = what.find("] "); what.starts_with("[json.exception") && close != std::string::npos)
            what.erase(0, close + 2);
        return fail(what);
    }

private:
    // Ignored values count towards this as well: 64 containers may be open at once, and opening a
    // 65th fails.
    static constexpr int kMaxDepth = 64;
    // 1 is inside the outer array, 2 inside a repository, 3 or more inside an ignored value. For
    // [{"name":"x","tags":["y"]}], "x" arrives at depth 2 with field_ 2 and is stored; `tags` sets
    // field_ to -1, so "y" arrives at depth 3 and is skipped.
    int depth_ = 0;      // containers open around the next event
    int field_ = -1;     // the repository key whose value comes next, or -1
    Json item_;          // the current repository's known keys
    std::array<bool, 4> seen_{};

    // Returning false from a callback makes sax_parse stop, so the first reason recorded is the
    // one reported.
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

    // Needs field_ >= 0, since it indexes kRepoKeys; both callers test that first.
    bool wrong_value(const char* found) {
        return fail(std::string("invalid type: ") + found + ", expected a string for `" +
                    kRepoKeys[size_t(field_)] + "` in repository " + std::to_string(list.size()));
    }

    bool scalar(const char* found) {
        if (depth_ > 2) return true;
        if (depth_ < 2) return fail(std::string("invalid type: ") + found + ", expected a repository object");
        if (field_ >= 0) return wrong_value(found);
        return true;
    }

    bool open(bool object) {
        if (depth_ >= kMaxDepth) return fail("recursion limit exceeded");
        if (depth_ == 1 && !object) return fail("invalid type: sequence, expected a repository object");
        // A container is refused only as the value of a known key. Under an ignored key field_ is
        // -1, so it is opened and its contents pass by at depth 3 and below.
        if (depth_ == 2 && field_ >= 0) return wrong_value(object ? "map" : "sequence");
        // Record and seen flags are reset together; a flag left over from the previous repository
        // would make its keys look like duplicates in this one.
        if (depth_ == 1) {
            item_ = Json::object();
            seen_ = {};
        }
        ++depth_;
        return true;
    }
};

// --- sign-in ---

// Starts the CLI's interactive sign-in on our own terminal streams and leaves it running.
Status start_login() {
    ProcessSpec spec = cli_command({"login"});
    spec.inherit_stdin = true;
    return spawn_detached(spec);
}

// Only a failed start is judged here. A CLI that ran and exited non-zero goes to parse_whoami and
// comes back as "logged_out", not as "error".
Json whoami() {
    CliRun run = run_cli({"whoami"});
    if (run.start == CliRun::Start::NotFound) return status_only("not_installed");
    if (run.start == CliRun::Start::Failed) return status_error("spawn failed: " + run.start_error());
    return parse_whoami(run.result.out, run.result.err, run.succeeded());
}

// After a successful logout the CLI is asked again, so the caller receives the status it now
// reports rather than an assumed one.
Result<Json> cli_logout() {
    CliRun run = run_cli({"logout"});
    if (run.start != CliRun::Start::Ok) return fail("logout failed: " + run.start_error());
    if (!run.succeeded()) return fail(std::string(trim_ascii(run.result.err)));
    return whoami();
}

// Success means that sign-in was started, not that the user finished it; the outcome has to be
// read with a later whoami.
Status cli_login() {
    if (auto started = start_login(); !started) {
        if (started.error().errnum == ENOENT)
            return fail(std::string("Tolvarine CLI not installed — install from ") + kVendorWebsite);
        return fail("Failed to start sign-in: " + os_error(started.error().errnum));
    }
    return {};
}

// Null covers a missing CLI, a failed run and output without a version word alike, so the caller
// cannot tell these apart.
Json cli_version() {
    CliRun run = run_cli({"--version"});
    if (!run.succeeded()) return nullptr;
    auto word = parse_version_word(run.result.out);
    return word ? Json(*word) : Json(nullptr);
}

// --- repositories ---

Result<Json> cli_repo_list() {
    CliRun run = run_cli({"repo", "list", "--json", "--limit", "200"});
    if (run.start == CliRun::Start::NotFound) return fail("Tolvarine CLI not installed");
    if (run.start == CliRun::Start::Failed) return fail("repo list failed: " + run.start_error());
    if (!run.succeeded()) return fail(stderr_or(run.result, "repo list failed"));
    return parse_repo_list(run.result.out);
}

Result<std::string> cli_repo_clone(const std::string& repo_id, const std::string& parent_dir) {
    // Checked before the run because the folder becomes the child's working directory; a missing
    // one gets a message of its own this way.
    if (!is_dir_followed(parent_dir)) return fail("Target folder doesn't exist: " + parent_dir);
    CliRun run = run_cli({"repo", "clone", repo_id}, parent_dir);
    if (run.start == CliRun::Start::NotFound) return fail("Tolvarine CLI not installed");
    if (run.start == CliRun::Start::Failed) return fail("clone failed: " + run.start_error());
    if (!run.succeeded()) return fail(stderr_or(run.result, "clone failed"));
    // The folder is derived from the id, not read from the CLI's output, so it is looked up on
    // disk before its path is returned.
    fs::path expected = clone_folder(parent_dir, repo_id);
    if (!is_dir_followed(expected))
        return fail("Clone succeeded but " + path_text(expected) + " not found — check CLI output");
    return path_text(expected);
}

}  // namespace

std::string cli_executable() {
    // install_cli passes the same cli_prefix() to npm, which links a package's executables into
    // node_modules/.bin. Without a home directory or that file, the bare name is returned.
    if (auto prefix = cli_prefix()) {
        fs::path exe = *prefix / "node_modules" / ".bin" / "tolvarine";
        if (is_file_followed(exe)) return exe.string();
    }
    return "tolvarine";
}

std::optional<std::string> parse_version_word(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t b = text.find_first_not_of(kSpace, pos);
        if (b == std::string_view::npos) break;
        size_t e = text.find_first_of(kSpace, b);
        if (e == std::string_view::npos) e = text.size();
        const std::string_view word = text.substr(b, e - b);
        pos = e;

        int parts = 1;
        bool ok = true;
        size_t run = 0;  // digits in the current part
        for (char c : word) {
            if (c == '.') {
                ok = ok && run > 0;
                run = 0;
                ++parts;
            } else if (c >= '0' && c <= '9') {
                ++run;
            } else {
                ok = false;
            }
        }
        // The last part has no dot after it, so its digits are checked here. "1.4.2" ends with
        // parts 3 and run 1 and is taken; "1.4" has too few parts, "1.4." ends with run 0, and
        // "v1.4.2" fails on the letter.
        if (ok && run > 0 && parts >= 3) return std::string(word);
    }
    return std::nullopt;
}

Json parse_whoami(const std::string& out, const std::string& err, bool succeeded) {
    // The newline keeps the last line of one stream from merging with the first of the other.
    // Standard output comes first, so its fields win over the same ones on standard error.
    const std::string text = out + "\n" + err;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    // The phrases are looked for even after exit code 0, so a CLI that reports being signed out as
    // a success still gives "logged_out".
    if (!succeeded || lower.find("not logged in") != std::string::npos ||
        lower.find("not signed in") != std::string::npos)
        return status_only("logged_out");

    Json j = status_only("logged_in");
    if (auto handle = field(text, "Handle:")) {
        // A value of only "@" leaves an empty handle, which is still a printed one.
        handle->erase(0, std::min(handle->find_first_not_of('@'), handle->size()));
        j["handle"] = *handle;
    } else {
        j["handle"] = nullptr;
    }
    auto email = field(text, "Email:");
    j["email"] = email ? Json(*email) : Json(nullptr);
    Json orgs = Json::array();
    if (auto list = field(text, "Orgs:")) {
        std::string_view rest = *list;
        for (;;) {
            const size_t comma = rest.find(',');
            std::string_view piece = trim_ascii(rest.substr(0, comma));
            // Empty pieces are dropped: "a, ,b" gives two entries.
            if (!piece.empty()) orgs.push_back(std::string(piece));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    j["orgs"] = std::move(orgs);
    return j;
}

Result<Json> parse_repo_list(std::string_view output) {
    // Text before the first bracket is skipped, but sax_parse runs in strict mode, so anything
    // except white space after the closing bracket is an error.
    const size_t open = output.find('[');
    if (open == std::string_view::npos) return fail("no JSON in CLI output");
    RepoListReader reader;
    const bool ok = Json::sax_parse(output.substr(open), &reader, nlohmann::detail::input_format_t::json, true);
    if (!ok || !reader.error.empty())
        return fail("failed to parse repo list: " + (reader.error.empty() ? "invalid JSON" : reader.error));
    return std::move(reader.list);
}

fs::path clone_folder(const fs::path& parent_dir, std::string_view repo_id) {
    const size_t slash = repo_id.rfind('/');
    // "team/docs" gives "docs"; an id without a slash is used whole.
    const std::string_view last = slash == std::string_view::npos ? repo_id : repo_id.substr(slash + 1);
    if (last.empty()) return parent_dir;
    return parent_dir / std::string(last);
}

void register_cli_commands(Dispatcher& d) {
    // The compiler cannot check these shapes against the handlers. A field added or renamed in
    // parse_whoami, whoami or kRepoKeys must be changed here as well.
    d.declare_type("AccountStatus",
                   "{ status: 'logged_in'; handle: string | null; email: string | null; orgs: string[] }"
                   " | { status: 'logged_out' } | { status: 'not_installed' } | { status: 'error'; message: string }");
    d.declare_type("CloudRepo", "{ ravo_repo_id: string; project_id: string; name: string; folder: string }");
    d.declare_event("deep-link:open-repo", "string");

    // Every one of these waits for a child process, so none runs on the UI thread; each
    // call runs on its own, so a long clone never holds up the account polls.
    auto spec = [](const char* name, const char* result) { return CommandSpec{name, Exec::Queued, result}; };
    d.add(spec("cli_version", "string | null"), cli_version);
    d.add(spec("cli_whoami", "AccountStatus"), whoami);
    d.add(spec("cli_login", "null"), cli_login);
    d.add(spec("cli_logout", "AccountStatus"), cli_logout);
    d.add(spec("cli_repo_list", "CloudRepo[]"), cli_repo_list);
    d.add(spec("cli_repo_clone", "string"), params(Arg<std::string>{"repoId"}, Arg<std::string>{"parentDir"}),
          cli_repo_clone);
}

}  // namespace docs
