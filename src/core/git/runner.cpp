/*
 * Runs git as a child process and turns its output into text, path lists or failure records.
 * run_git and run_git_plain both go through exec_git; the first sorts a failure into a GitError by
 * git's standard error, which serialize_git_error can write as JSON, the second answers it as
 * plain text. The path helpers rewrite names counted from the top of the working tree so that they
 * are relative to the project folder. No state is kept between calls.
 */
#include "core/git/runner.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/base/json.h"
#include "core/base/process.h"
#include "core/base/text.h"

namespace docs {

namespace {

bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

bool contains_any(std::string_view hay, std::initializer_list<std::string_view> needles) {
    for (auto n : needles)
        if (contains(hay, n)) return true;
    return false;
}

std::string join_args(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) {
        if (!s.empty()) s += ' ';
        s += a;
    }
    return s;
}

// These names are the `kind` values the UI reacts to, so a change here needs one there. Without a
// default in the switch the compiler can warn about an enumerator left out.
const char* kind_name(GitErrorKind k) {
    switch (k) {
        case GitErrorKind::Diverged: return "diverged";
        case GitErrorKind::WorkingTreeDirty: return "working_tree_dirty";
        case GitErrorKind::MergeConflict: return "merge_conflict";
        case GitErrorKind::PushRejected: return "push_rejected";
        case GitErrorKind::PushRefused: return "push_refused";
        case GitErrorKind::NoUpstream: return "no_upstream";
        case GitErrorKind::Network: return "network";
        case GitErrorKind::Other: return "other";
    }
    return "other";
}

}  // namespace


// Offsets in the result do not match the input: KELVIN SIGN shrinks from three bytes to one, and I
// WITH DOT ABOVE grows from two to three. Other non-ASCII bytes are copied unchanged.
std::string lower_for_match(std::string_view text) {
    // Multi-byte UTF-8 sequences never contain ASCII bytes, so for ASCII needles only the
    // letters whose lower case is ASCII matter: A-Z, KELVIN SIGN and I WITH DOT ABOVE.
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'A' && c <= 'Z') {
            out.push_back(char(c - 'A' + 'a'));
        } else if (text.substr(i, 3) == "\xE2\x84\xAA") {
            out.push_back('k');
            i += 2;
        } else if (text.substr(i, 2) == "\xC4\xB0") {
            out += "i\xCC\x87";
            i += 1;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

namespace {

// Looks at the first argument only, so the subcommand has to come before its options for exec_git
// to set ssh's batch mode.
bool reaches_remote(const std::vector<std::string>& args) {
    return !args.empty() && (args[0] == "fetch" || args[0] == "pull" || args[0] == "push");
}

bool set_in_env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Whether the user chose how git runs ssh; their choice then stands as it is.
bool user_chose_ssh(const std::string& root) {
    if (set_in_env("GIT_SSH_COMMAND") || set_in_env("GIT_SSH")) return true;
    ProcessSpec spec;
    spec.program = "git";
    spec.args = {"-C", root, "config", "--get", "core.sshCommand"};
    spec.new_session = true;
    auto r = run_process(spec);
    // git config exits with a non-zero status when the key is unset. That, an empty value and a
    // git that cannot be started are read as no choice made.
    return r && r->exited && r->code == 0 && !trim_ascii(r->out).empty();
}

}  // namespace

Result<GitExit> exec_git(const std::string& root, const std::vector<std::string>& args, GitOutput output) {
    ProcessSpec spec;
    spec.program = "git";
    // Paths come back unquoted (non-ASCII names stay readable).
    spec.args = {"-C", root, "-c", "core.quotePath=false"};
    spec.args.insert(spec.args.end(), args.begin(), args.end());
    // A prompt nobody can see must fail instead of holding up the project's queue for ever.
    spec.env["GIT_TERMINAL_PROMPT"] = "0";
    spec.new_session = true;
    // The subcommand is tested first, so local commands do not pay for the extra git process
    // user_chose_ssh may start.
    if (reaches_remote(args) && !user_chose_ssh(root)) spec.env["GIT_SSH_COMMAND"] = "ssh -o BatchMode=yes";
    spec.raw_output = output == GitOutput::Bytes;
    ProcessResult p = TRY(run_process(spec));
    return GitExit{p.exited && p.code == 0, std::move(p.out), std::move(p.err)};
}

GitRun run_git(const std::string& root, const std::vector<std::string>& args) {
    auto x = exec_git(root, args);
    if (!x) return {false, {}, GitError::other("spawn failed: " + x.error().message)};
    // The standard output of a failed run is dropped here; a caller that needs it has to use
    // exec_git.
    if (!x->success) return {false, {}, classify_git_error(args, x->err)};
    return {true, std::move(x->out), {}};
}

Result<std::string> run_git_plain(const std::string& root, const std::vector<std::string>& args, GitOutput output) {
    auto x = exec_git(root, args, output);
    if (!x) return Error{"git failed to spawn: " + x.error().message, x.error().errnum};
    if (!x->success) return fail("git " + join_args(args) + ": " + std::string(trim_ascii(x->err)));
    return std::move(x->out);
}

// The first test that matches wins, so their order is part of the result. `! [rejected] main ->
// main (non-fast-forward)` gives PushRejected when the arguments hold `push`, and Diverged for a
// fetch. Text that fits no test becomes Other with git's trimmed message.
GitError classify_git_error(const std::vector<std::string>& args, std::string_view stderr_text) {
    const std::string t = lower_for_match(stderr_text);
    bool is_push = false;
    for (const auto& a : args)
        if (a == "push") is_push = true;
    std::string message(trim_ascii(stderr_text));

    // "[remote rejected]": the server declined the update itself; pulling changes nothing.
    if (is_push && contains(t, "[remote rejected]")) return {GitErrorKind::PushRefused, {}, std::move(message)};
    // Has to follow the `[remote rejected]` test: that text contains `rejected` too and would be
    // reported as something a pull can solve.
    if (is_push && contains_any(t, {"rejected", "non-fast-forward", "updates were rejected"}))
        return {GitErrorKind::PushRejected, {}, {}};
    if (contains(t, "not possible to fast-forward")) return {GitErrorKind::Diverged, {}, {}};
    if (contains(t, "refusing to merge unrelated histories")) return {GitErrorKind::Diverged, {}, {}};
    if (!is_push && contains(t, "non-fast-forward")) return {GitErrorKind::Diverged, {}, {}};
    // Tested before the conflict words because git lists file names in this text: a file called
    // conflict.txt next to the word `merge` would otherwise be taken for a merge conflict.
    if (contains_any(t, {"would be overwritten", "local changes to the following files"}))
        return {GitErrorKind::WorkingTreeDirty, {}, std::move(message)};
    if (contains(t, "conflict") && contains_any(t, {"merge", "automatic"})) return {GitErrorKind::MergeConflict, {}, {}};
    if (contains_any(t, {"no upstream", "no tracking information"})) return {GitErrorKind::NoUpstream, {}, {}};
    if (contains_any(t, {"could not resolve host", "connection refused", "connection timed out", "timed out",
                         "failed to connect", "couldn't connect to server",
                         "authentication failed", "permission denied", "repository not found"}))
        return {GitErrorKind::Network, {}, std::move(message)};
    return GitError::other(std::move(message));
}

// The kind decides which fields are written. Diverged, PushRejected and NoUpstream give the kind
// alone, while the two kinds with `files` write the list even when it is empty.
std::string serialize_git_error(const GitError& e) {
    Json j = Json::object();
    j["kind"] = kind_name(e.kind);
    switch (e.kind) {
        case GitErrorKind::WorkingTreeDirty:
            j["files"] = e.files;
            j["message"] = e.message;
            break;
        case GitErrorKind::MergeConflict:
            j["files"] = e.files;
            break;
        case GitErrorKind::PushRefused:
        case GitErrorKind::Network:
        case GitErrorKind::Other:
            j["message"] = e.message;
            break;
        default:
            break;
    }
    // Invalid UTF-8 is replaced rather than failing, so the record always goes out whole.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool is_conflict_code(std::string_view code) {
    for (std::string_view c : {"UU", "AA", "DD", "AU", "UA", "DU", "UD"})
        if (code == c) return true;
    return false;
}

std::vector<std::string> conflicting_files(const std::string& root) {
    return conflicting_files(root, project_prefix(root));
}

std::vector<std::string> conflicting_files(const std::string& root, const std::string& prefix) {
    std::vector<std::string> files;
    // With -z the names are unquoted and end in a NUL byte, so read_git_path is not needed. Raw
    // bytes are asked for because decoding would already have replaced invalid ones, and the UTF-8
    // test below could not drop such names.
    auto r = run_git_plain(root, {"status", "--porcelain", "-z"}, GitOutput::Bytes);
    if (!r) return files;
    std::string_view out = *r;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\0', start);
        if (end == std::string_view::npos) end = out.size();
        std::string_view rec = out.substr(start, end - start);
        // A record is two code letters, a space and the path: `UU sub/a.txt` with the prefix
        // `sub/` gives `a.txt`. The length test keeps substr(3) within the record.
        if (rec.size() >= 3 && is_conflict_code(rec.substr(0, 2)) && is_valid_utf8(rec.substr(3)))
            files.push_back(project_relative(rec.substr(3), prefix));
        start = end + 1;
    }
    return files;
}

std::string first_line_summary(std::string_view text, std::string_view fallback) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim_ascii(text.substr(start, end - start));
        if (!line.empty()) return std::string(line);
        start = end + 1;
    }
    return std::string(fallback);
}

std::string project_prefix(const std::string& root) {
    // A ".git" entry in the folder itself (a repository, a linked working tree or a
    // submodule) makes it the top level; only sub-folders need asking git.
    std::error_code ec;
    const auto dotgit = std::filesystem::path(root) / ".git";
    // The error_code overloads report failure without throwing, and a path that cannot be examined
    // leads to asking git. HEAD is required so that an empty .git folder is not taken for a
    // repository.
    if (std::filesystem::is_regular_file(dotgit, ec) || std::filesystem::exists(dotgit / "HEAD", ec)) return "";
    auto r = run_git_plain(root, {"rev-parse", "--show-prefix"});
    if (!r) return "";
    std::string p = std::move(r).value();
    while (!p.empty() && (p.back() == '\n' || p.back() == '\r')) p.pop_back();
    return p;
}

// With the prefix `a/b/`, `a/b/x` becomes `x`. `a/c/x` shares only `a/`, so common is 2, the one
// slash left in `b/` gives one `../`, and the result is `../c/x`. An empty prefix leaves the path
// as it is.
std::string project_relative(std::string_view path, std::string_view prefix) {
    if (path.substr(0, prefix.size()) == prefix) return std::string(path.substr(prefix.size()));
    // Leave the project folder by as many levels as the prefix has below the
    // deepest folder it shares with the path.
    size_t common = 0;  // length of the shared leading folders, up to a "/"
    for (size_t i = 0; i < prefix.size() && i < path.size() && prefix[i] == path[i]; ++i)
        if (prefix[i] == '/') common = i + 1;
    std::string out;
    for (size_t i = common; i < prefix.size(); ++i)
        if (prefix[i] == '/') out += "../";
    out += path.substr(common);
    return out;
}

// Afterwards pos is just past the closing quote or, for a plain token, at the ` -> ` or the end of
// the text; stepping over the arrow is left to the caller.
std::string read_git_path(std::string_view s, size_t& pos) {
    std::string out;
    if (pos < s.size() && s[pos] == '"') {
        size_t i = pos + 1;
        while (i < s.size() && s[i] != '"') {
            char c = s[i];
            if (c != '\\' || i + 1 >= s.size()) {
                out.push_back(c);
                ++i;
                continue;
            }
            char n = s[i + 1];
            if (n >= '0' && n <= '7') {  // git writes every byte it escapes as three octal digits
                // `\303` gives 3*64 + 0*8 + 3 = 195, the byte C3. k counts the backslash as well,
                // so it ends at 4 and i moves past the whole escape.
                int v = 0;
                size_t k = 1;
                for (; k <= 3 && i + k < s.size() && s[i + k] >= '0' && s[i + k] <= '7'; ++k)
                    v = v * 8 + (s[i + k] - '0');
                out.push_back(static_cast<char>(v));
                i += k;
                continue;
            }
            switch (n) {
                case 'a': out.push_back('\a'); break;
                case 'b': out.push_back('\b'); break;
                case 't': out.push_back('\t'); break;
                case 'n': out.push_back('\n'); break;
                case 'v': out.push_back('\v'); break;
                case 'f': out.push_back('\f'); break;
                case 'r': out.push_back('\r'); break;
                default: out.push_back(n); break;  // \" and \\ .
            }
            i += 2;
        }
        if (i < s.size()) {
            pos = i + 1;
            return out;
        }
        // No closing quote: not git's quoting after all, read it as plain text.
        out.clear();
    }
    // pos has not moved if the quoted reading failed, so the opening quote becomes part of the
    // plain name.
    size_t end = s.find(" -> ", pos);
    if (end == std::string_view::npos) end = s.size();
    out = std::string(s.substr(pos, end - pos));
    pos = end;
    return out;
}

}  // namespace docs
