#pragma once
// Running git for a project and turning its failures into the records the UI
// reacts to.
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace docs {

enum class GitErrorKind {
    Diverged,
    WorkingTreeDirty,  // files, message
    MergeConflict,     // files
    PushRejected,      // the remote has moved on: pulling first helps
    PushRefused,       // message: the server declined the update (a hook, a protected branch)
    NoUpstream,
    Network,  // message
    Other,    // message
};

struct GitError {
    GitErrorKind kind = GitErrorKind::Other;
    std::vector<std::string> files;  // only for WorkingTreeDirty and MergeConflict
    std::string message;             // only for WorkingTreeDirty, PushRefused, Network and Other

    static GitError other(std::string message) { return {GitErrorKind::Other, {}, std::move(message)}; }
};

// Result of the classified runner: the standard output, or a classified failure. The
// failure stays a record because callers choose what to do by its kind.
struct GitRun {
    bool ok = false;
    std::string out;
    GitError error;
};

// A finished git process.
struct GitExit {
    bool success = false;  // exited with status 0
    std::string out;
    std::string err;
};

// How git's standard output comes back: decoded as UTF-8 with invalid bytes replaced, or
// as git wrote it (paths, which need not be UTF-8).
enum class GitOutput { Text, Bytes };

// Starts `git -C root <args>` and waits for it. Git can never ask anyone anything: its
// standard input is empty, it runs in a session of its own without a controlling
// terminal (so neither it nor ssh nor a credential helper can open /dev/tty), HTTP prompts
// are off, and a fetch, pull or push uses ssh in batch mode unless the user chose an ssh
// command (GIT_SSH_COMMAND, GIT_SSH or core.sshCommand). A remote that wants a password
// fails at once with ssh's or git's own text. Fails with the OS error (errnum set) when
// git cannot be started.
Result<GitExit> exec_git(const std::string& root, const std::vector<std::string>& args,
                         GitOutput output = GitOutput::Text);

// Never fails as a call: a failure is the record in GitRun::error, of kind Other with
// "spawn failed: {os error}" when git cannot be started, else classified from git's
// standard error.
GitRun run_git(const std::string& root, const std::vector<std::string>& args);
// The standard output, untrimmed. Fails with "git failed to spawn: {os error}" (errnum
// set) or "git {args joined by spaces}: {standard error, trimmed}".
Result<std::string> run_git_plain(const std::string& root, const std::vector<std::string>& args,
                                  GitOutput output = GitOutput::Text);

GitError classify_git_error(const std::vector<std::string>& args, std::string_view stderr_text);

// Compact JSON text, `kind` first; invalid UTF-8 becomes U+FFFD.
std::string serialize_git_error(const GitError& error);

// A classified failure as the git commands report it: its serialized text.
inline Error git_failure(const GitError& error) { return fail(serialize_git_error(error)); }

// Unmerged paths from `git status --porcelain -z`, relative to the project folder,
// in git's order; empty when git fails. Names that are not UTF-8 are left out.
std::vector<std::string> conflicting_files(const std::string& root);
std::vector<std::string> conflicting_files(const std::string& root, const std::string& prefix);

// The first line that is not blank, trimmed; `fallback` when there is none.
std::string first_line_summary(std::string_view text, std::string_view fallback);

// --- helpers shared by the git commands ---

// Where the project folder sits inside its working tree, as git's `--show-prefix`
// gives it: "" at the top level, else "sub/dir/".
std::string project_prefix(const std::string& root);

// A path git printed relative to the top level, re-expressed relative to the
// project folder whose prefix is `prefix` ("../x" for a file beside it).
std::string project_relative(std::string_view top_path, std::string_view prefix);

// Reads a path token as git prints it: either plain, or a C-style quoted string, whose
// escapes give back the name's bytes (UTF-8 or not). Plain tokens end at " -> " or at the
// end of the text. Advances `pos`.
std::string read_git_path(std::string_view text, size_t& pos);

// The two-letter porcelain codes of an unmerged path.
bool is_conflict_code(std::string_view code);


// Substring tests on text lower-cased the Unicode way, for ASCII needles.
std::string lower_for_match(std::string_view text);

}  // namespace docs
