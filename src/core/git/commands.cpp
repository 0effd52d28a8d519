#include "core/git/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/base/constants.h"
#include "core/base/text.h"
#include "core/git/runner.h"

namespace docs {

namespace {

namespace fs = std::filesystem;

const std::string kDocs{docs::kDocsDir};

// The output of a classified run, or its failure as the serialized record.
Result<std::string> checked(GitRun r) {
    if (!r.ok) return git_failure(r.error);
    return std::move(r.out);
}

// A path as a pathspec that matches that one path: glob characters and a leading dash
// or colon mean nothing.
std::string literal(std::string_view path) { return ":(literal)" + std::string(path); }

template <class F>
void for_each_piece(std::string_view text, char sep, F&& f) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos) end = text.size();
        f(text.substr(start, end - start));
        start = end + 1;
    }
}

// --- queries: their failures are the plain runner's texts ---

// Fails with run_git_plain's texts.
Result<Json> git_status(const std::string& root) {
    std::string out = TRY(run_git_plain(root, {"status", "--porcelain=v1", "-uall", "--", kDocs}, GitOutput::Bytes));
    if (out.empty()) return Json::array();
    // git prints paths from the top of the working tree, which may lie above the project.
    const std::string docs_prefix = project_prefix(root) + kDocs + "/";
    Json list = Json::array();
    for_each_piece(out, '\n', [&](std::string_view line) {
        if (line.size() < 4) return;
        size_t pos = 3;
        std::string path = read_git_path(line, pos);
        if (line.compare(pos, 4, " -> ") == 0) {
            pos += 4;
            path = read_git_path(line, pos);
            if (path.empty()) return;
        }
        if (path.compare(0, docs_prefix.size(), docs_prefix) != 0) return;
        // A name that is not UTF-8 has no exact text form: left out rather than shown as
        // a path that does not exist.
        if (!is_valid_utf8(path)) return;
        Json entry = Json::object();
        entry["rel_path"] = path.substr(docs_prefix.size());
        entry["code"] = std::string(line.substr(0, 2));
        list.push_back(std::move(entry));
    });
    return list;
}

// Fails with run_git_plain's texts (a repository without commits fails too).
Result<Json> git_log(const std::string& root, const std::optional<std::string>& rel_path,
                     std::optional<std::uint64_t> limit) {
    const std::uint64_t count = limit ? std::min<std::uint64_t>(*limit, 500) : 20;
    std::vector<std::string> args{"log", "-n" + std::to_string(count), "--pretty=format:%H%x09%h%x09%an%x09%aI%x09%s"};
    if (rel_path) {
        args.push_back("--");
        args.push_back(kDocs + "/" + *rel_path);
    }
    std::string out = TRY(run_git_plain(root, args));
    Json list = Json::array();
    for_each_piece(out, '\n', [&](std::string_view line) {
        std::string_view parts[5];
        size_t n = 0, start = 0;
        while (n < 4) {
            size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) break;
            parts[n++] = line.substr(start, tab - start);
            start = tab + 1;
        }
        if (n < 4) return;
        parts[4] = line.substr(start);  // the subject keeps any further TABs
        Json rec = Json::object();
        rec["sha"] = std::string(parts[0]);
        rec["short_sha"] = std::string(parts[1]);
        rec["author"] = std::string(parts[2]);
        rec["date"] = std::string(parts[3]);
        rec["message"] = std::string(parts[4]);
        list.push_back(std::move(rec));
    });
    return list;
}

std::uint32_t count_or_zero(const Result<std::string>& r) {
    if (!r) return 0;
    std::string_view t = trim_ascii(*r);
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return 0;
    return v;
}

// Never fails: what git cannot tell falls back ("HEAD", no upstream, zero counts), and a
// failed fetch is reported in `fetch_error`.
Json git_sync_status(const std::string& root, bool fetch) {
    auto b = run_git_plain(root, {"rev-parse", "--abbrev-ref", "HEAD"});
    std::string branch = b ? std::string(trim_ascii(*b)) : "HEAD";

    bool fetched = false;
    Json fetch_error = nullptr;
    if (fetch) {
        auto f = run_git_plain(root, {"fetch", "--quiet"});
        fetched = f.ok();
        if (!f) fetch_error = f.error().message;
    }

    Json upstream = nullptr;
    std::uint32_t ahead = 0, behind = 0;
    auto u = run_git_plain(root, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"});
    std::string up = u ? std::string(trim_ascii(*u)) : "";
    if (!up.empty()) {
        upstream = up;
        ahead = count_or_zero(run_git_plain(root, {"rev-list", "--count", up + "..HEAD", "--", kDocs}));
        behind = count_or_zero(run_git_plain(root, {"rev-list", "--count", "HEAD.." + up, "--", kDocs}));
    }

    Json rec = Json::object();
    rec["branch"] = branch;
    rec["upstream"] = upstream;
    rec["ahead"] = ahead;
    rec["behind"] = behind;
    rec["fetched"] = fetched;
    rec["fetch_error"] = fetch_error;
    return rec;
}

// Whether a merge is in progress, and where the project sits in its working tree.
struct MergeInProgress {
    bool in_progress = false;
    std::string prefix;  // as project_prefix gives it
};

// When git cannot tell, no merge is in progress.
MergeInProgress find_merge(const std::string& root) {
    std::error_code ec;
    const fs::path dotgit = fs::path(root) / ".git";
    // The top of an ordinary repository: the marker is right here, no git needed.
    if (fs::is_directory(dotgit, ec)) return {fs::exists(dotgit / "MERGE_HEAD", ec), ""};
    // A sub-folder or a linked working tree: ask git where it keeps the marker.
    auto r = run_git_plain(root, {"rev-parse", "--show-prefix", "--git-path", "MERGE_HEAD"});
    if (!r) return {};
    std::string_view out = *r;
    size_t nl = out.find('\n');
    if (nl == std::string_view::npos) return {};
    std::string prefix(out.substr(0, nl));
    std::string marker(out.substr(nl + 1));
    while (!marker.empty() && (marker.back() == '\n' || marker.back() == '\r')) marker.pop_back();
    fs::path marker_path = fs::path(marker).is_absolute() ? fs::path(marker) : fs::path(root) / marker;
    return {!marker.empty() && fs::exists(marker_path, ec), prefix};
}

// Whether something is set aside (a stash entry); when git cannot tell, nothing is.
bool has_set_aside(const std::string& root) {
    auto x = exec_git(root, {"rev-parse", "-q", "--verify", "refs/stash"});
    return x && x->success;
}

// Where a pull or the return of set-aside changes left the project.
struct ConflictState {
    bool merging = false;    // a pull stopped in a merge
    bool set_aside = false;  // outside a merge: something is set aside
    // Unmerged paths relative to the project; looked for only in the two cases above, since
    // conflicts of other origins (a cherry-pick, say) are not the app's to resolve.
    std::vector<std::string> files;

    // Returning set-aside changes stopped on conflicts: git keeps the entry then.
    bool returning() const { return set_aside && !files.empty(); }
};

// Never fails: what git cannot tell counts as absent. Outside a merge with nothing set
// aside (the usual case) it runs git once at most.
ConflictState conflict_state(const std::string& root) {
    const MergeInProgress merge = find_merge(root);
    if (merge.in_progress) return {true, false, conflicting_files(root, merge.prefix)};
    if (!has_set_aside(root)) return {};
    return {false, true, conflicting_files(root, merge.prefix)};
}

// Never fails.
Json git_merge_state(const std::string& root) {
    ConflictState state = conflict_state(root);
    const bool returning = state.returning();
    Json rec = Json::object();
    rec["in_progress"] = state.merging;
    rec["conflicting_files"] = std::move(state.files);
    rec["set_aside"] = returning;
    return rec;
}

// --- changes: every failure is a serialized GitError record ---

// True when the staging area holds something. Fails with
// {"kind":"other","message":"git diff failed: {os error}"} when git cannot be started.
Result<bool> has_staged_changes(const std::string& root) {
    auto x = exec_git(root, {"diff", "--cached", "--quiet"});
    if (!x) return git_failure(GitError::other("git diff failed: " + x.error().message));
    return !x->success;
}

std::string short_head(const std::string& root) {
    auto r = run_git_plain(root, {"rev-parse", "--short", "HEAD"});
    return r ? std::string(trim_ascii(*r)) : "";
}

// An empty list runs nothing. Fails with git's classified failure.
Result<Json> git_add(const std::string& root, const std::vector<std::string>& paths) {
    if (paths.empty()) return nullptr;
    // A name is a name: "[draft].md" must not also stage "d.md".
    std::vector<std::string> args{"add", "--"};
    for (const auto& p : paths) args.push_back(literal(p));
    TRY(checked(run_git(root, args)));
    return nullptr;
}

// The new short hash. Fails with "commit message is empty" or "no changes to commit"
// (kind other), or git's classified failure.
Result<Json> git_commit(const std::string& root, const std::string& message) {
    if (trim_space(message).empty()) return git_failure(GitError::other("commit message is empty"));
    TRY(checked(run_git(root, {"add", "--", kDocs})));
    // Only a refused commit asks why: publishing many pages waits on every process.
    GitRun commit = run_git(root, {"commit", "-m", message});
    if (!commit.ok) {
        if (!TRY(has_staged_changes(root))) return git_failure(GitError::other("no changes to commit"));
        return git_failure(commit.error);
    }
    return short_head(root);
}

// The new short hash, or "nothing to commit". Fails with git's classified failure.
Result<Json> git_commit_merge(const std::string& root) {
    // A merge resolved wholly to our side stages nothing, and still has to be concluded.
    if (!find_merge(root).in_progress && !TRY(has_staged_changes(root))) return "nothing to commit";
    TRY(checked(run_git(root, {"commit", "--no-edit"})));
    return short_head(root);
}

// The first line git printed, or "ok". Fails with "git push failed to spawn: {os error}"
// (kind other) or git's classified failure (push_rejected, push_refused, network, ...).
Result<Json> git_push(const std::string& root) {
    auto x = exec_git(root, {"push"});
    if (!x) return git_failure(GitError::other("git push failed to spawn: " + x.error().message));
    if (!x->success) return git_failure(classify_git_error({"push"}, x->err));
    return first_line_summary(x->err, "ok");
}

struct LocalChanges {
    bool any = false;
    std::vector<std::string> paths;  // relative to the project; names that are not UTF-8 left out
};

// Local changes anywhere in the working tree.
LocalChanges local_changes(const std::string& root) {
    LocalChanges changes;
    std::vector<std::string> top_paths;
    auto r = run_git_plain(root, {"status", "--porcelain", "-z"}, GitOutput::Bytes);
    if (!r) return changes;
    bool source_next = false;  // the next record is the path a rename or copy came from
    bool rename = false;
    for_each_piece(*r, '\0', [&](std::string_view rec) {
        if (source_next) {
            source_next = false;
            // Setting aside only a rename's new path would leave the old one's deletion
            // behind; a copy leaves its source as it was.
            if (rename && is_valid_utf8(rec)) top_paths.emplace_back(rec);
            return;
        }
        if (rec.size() < 3) return;
        std::string_view code = rec.substr(0, 2);
        if ((code[0] == ' ' && code[1] == ' ') || is_conflict_code(code)) return;
        changes.any = true;
        if (is_valid_utf8(rec.substr(3))) top_paths.emplace_back(rec.substr(3));
        source_next = code.find_first_of("RC") != std::string_view::npos;
        rename = code.find('R') != std::string_view::npos;
    });
    if (top_paths.empty()) return changes;
    const std::string prefix = project_prefix(root);
    for (const auto& p : top_paths) changes.paths.push_back(project_relative(p, prefix));
    return changes;
}

// Fast-forwards, else merges; the first line git printed, or "Up to date". Fails with
// working_tree_dirty (files, "Local changes would be overwritten by merge") before asking
// the remote, merge_conflict (files), or git's classified failure.
Result<Json> git_pull(const std::string& root) {
    if (auto dirty = local_changes(root); dirty.any)
        return git_failure(
            {GitErrorKind::WorkingTreeDirty, std::move(dirty.paths), "Local changes would be overwritten by merge"});

    GitRun ff = run_git(root, {"pull", "--ff-only"});
    if (ff.ok) return first_line_summary(ff.out, "Up to date");
    if (ff.error.kind != GitErrorKind::Diverged) return git_failure(ff.error);

    GitRun merge = run_git(root, {"pull", "--no-rebase"});
    if (merge.ok) return first_line_summary(merge.out, "Up to date");
    if (merge.error.kind == GitErrorKind::MergeConflict || merge.error.kind == GitErrorKind::Other) {
        if (auto files = conflicting_files(root); !files.empty())
            return git_failure({GitErrorKind::MergeConflict, std::move(files), {}});
    }
    return git_failure(merge.error);
}

// The upstream it reset to. Fails with no_upstream, or git's classified failure.
Result<Json> git_reset_to_remote(const std::string& root) {
    (void)exec_git(root, {"merge", "--abort"});  // there may be no merge to abort
    TRY(checked(run_git(root, {"fetch", "--quiet"})));
    std::string upstream(
        trim_ascii(TRY(checked(run_git(root, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"})))));
    if (upstream.empty()) return git_failure({GitErrorKind::NoUpstream, {}, {}});
    TRY(checked(run_git(root, {"reset", "--hard", upstream})));
    return upstream;
}

// Puts back in the index those of `paths` that HEAD holds but the index no longer does (a
// staged deletion, the old path of a staged rename): `stash push` stages its paths with a
// `git add` that fails on a path gone from both the index and the working tree. They
// stay deleted in the working tree. Fails with git's classified failure.
Status unstage_deletions(const std::string& root, const std::vector<std::string>& paths) {
    std::vector<std::string> diff{"diff", "--cached", "--no-renames", "--name-only", "--diff-filter=D", "-z", "--"};
    for (const auto& p : paths) diff.push_back(literal(p));
    const std::string deleted = TRY(checked(run_git(root, diff)));
    if (deleted.empty()) return {};
    std::vector<std::string> reset{"reset", "-q", "--"};
    for_each_piece(deleted, '\0',
                   [&](std::string_view top_path) { reset.push_back(":(top,literal)" + std::string(top_path)); });
    TRY(checked(run_git(root, reset)));
    return {};
}

// Whether anything was set aside. Fails with git's classified failure.
Result<Json> git_stash_push(const std::string& root, const std::vector<std::string>& paths, const std::string& message) {
    if (!paths.empty()) TRY(unstage_deletions(root, paths));
    std::vector<std::string> args{"stash", "push", "--include-untracked"};
    if (!trim_space(message).empty()) {
        args.push_back("-m");
        args.push_back(message);
    }
    if (!paths.empty()) {
        args.push_back("--");
        for (const auto& p : paths) args.push_back(literal(p));
    }
    std::string out = TRY(checked(run_git(root, args)));
    return lower_for_match(out).find("no local changes") == std::string::npos;
}

// Fails with "git stash pop failed to spawn: {os error}" (kind other), merge_conflict
// (files), or git's classified failure.
Result<Json> git_stash_pop(const std::string& root) {
    auto x = exec_git(root, {"stash", "pop"});
    if (!x) return git_failure(GitError::other("git stash pop failed to spawn: " + x.error().message));
    if (!x->success) {
        if (auto files = conflicting_files(root); !files.empty())
            return git_failure({GitErrorKind::MergeConflict, std::move(files), {}});
        return git_failure(classify_git_error({"stash", "pop"}, x->err));
    }
    return nullptr;
}

// Whether `git ls-files -u -z` output holds an entry at `stage` ('2' ours, '3' theirs).
bool has_stage(std::string_view unmerged, char stage) {
    bool found = false;
    for_each_piece(unmerged, '\0', [&](std::string_view rec) {
        size_t tab = rec.find('\t');
        if (tab != std::string_view::npos && tab > 0 && rec[tab - 1] == stage) found = true;
    });
    return found;
}

// Resolves a conflicting file wholly to one side and stages it; when that side deleted the
// file, it is removed. Fails with "unknown side: {side}" or "not in conflict: {path}"
// (kind other), or git's classified failure.
Result<Json> git_keep_side(const std::string& root, const std::string& path, const std::string& side) {
    if (side != "mine" && side != "cloud") return git_failure(GitError::other("unknown side: " + side));
    const ConflictState state = conflict_state(root);
    // Only a path git itself lists is touched, whatever the caller names.
    if (std::find(state.files.begin(), state.files.end(), path) == state.files.end())
        return git_failure(GitError::other("not in conflict: " + path));
    // A pull merges the cloud into the local branch ("ours"); a return merges the set-aside
    // changes onto what was pulled, so there the user's text is "theirs".
    const bool ours = (side == "mine") == state.merging;
    const std::string spec = literal(path);
    const std::string unmerged = TRY(checked(run_git(root, {"ls-files", "-u", "-z", "--", spec})));
    if (!has_stage(unmerged, ours ? '2' : '3')) {
        TRY(checked(run_git(root, {"rm", "-q", "--", spec})));
        return nullptr;
    }
    TRY(checked(run_git(root, {"checkout", ours ? "--ours" : "--theirs", "--", spec})));
    TRY(checked(run_git(root, {"add", "--", spec})));
    return nullptr;
}

// Concludes a return of set-aside changes once no file is in conflict: the working tree
// keeps the resolved text and the other returned changes, unstaged, and the entry goes.
// Fails with merge_conflict (files) while files remain in conflict, "a merge is in progress:
// conclude it with a merge commit" or "nothing is set aside" (kind other), or git's
// classified failure.
Result<Json> git_conclude_set_aside(const std::string& root) {
    ConflictState state = conflict_state(root);
    if (state.merging) return git_failure(GitError::other("a merge is in progress: conclude it with a merge commit"));
    if (!state.set_aside) return git_failure(GitError::other("nothing is set aside"));
    if (!state.files.empty()) return git_failure({GitErrorKind::MergeConflict, std::move(state.files), {}});
    // Unlike a clean return, a conflicted one leaves what merged cleanly staged, and the next
    // publish commits the whole index: files outside the docs would go out by accident.
    TRY(checked(run_git(root, {"reset", "-q"})));
    TRY(checked(run_git(root, {"stash", "drop", "-q"})));
    return nullptr;
}

}  // namespace

void register_git_commands(Dispatcher& d) {
    d.declare_type("ChangedFile", "{ rel_path: string; code: string }");
    d.declare_type("CommitRecord", "{ sha: string; short_sha: string; author: string; date: string; message: string }");
    d.declare_type("SyncStatus",
                   "{ branch: string; upstream: string | null; ahead: number; behind: number; fetched: boolean;"
                   " fetch_error: string | null }");
    // set_aside: the conflicts come from returning set-aside changes, not from a merge.
    d.declare_type("MergeState", "{ in_progress: boolean; conflicting_files: string[]; set_aside: boolean }");
    // What a failed change command's error text holds, as JSON.
    d.declare_type("GitError",
                   "{ kind: 'diverged' } | { kind: 'working_tree_dirty'; files: string[]; message: string }"
                   " | { kind: 'merge_conflict'; files: string[] } | { kind: 'push_rejected' }"
                   " | { kind: 'push_refused'; message: string } | { kind: 'no_upstream' }"
                   " | { kind: 'network'; message: string } | { kind: 'other'; message: string }");

    // Git spawns processes and may wait on the network: never on the UI thread, and one
    // project's calls keep their order.
    const Arg<std::string> root{"projectRoot"};
    const Arg<std::optional<std::string>> rel_path{"relPath"};
    auto add = [&](const char* name, const char* result, Access access, auto declared, auto handler) {
        d.add({name, Exec::Queued, result, access}, declared, handler);
    };
    const Access read = Access::Any, change = Access::ProjectWindow;

    add("git_status", "ChangedFile[]", read, params(root), git_status);
    add("git_log", "CommitRecord[]", read, params(root, rel_path, Arg<std::optional<std::uint64_t>>{"limit"}), git_log);
    add("git_last_commit", "CommitRecord | null", read, params(root, rel_path),
        [](const std::string& r, const std::optional<std::string>& rel) -> Result<Json> {
            Json list = TRY(git_log(r, rel, 1));
            return list.empty() ? Json(nullptr) : list.front();
        });
    add("git_sync_status", "SyncStatus", read, params(root, Arg<bool>{"fetch"}), git_sync_status);
    add("git_merge_state", "MergeState", read, params(root), git_merge_state);

    add("git_add", "null", change, params(root, Arg<std::vector<std::string>>{"paths"}), git_add);
    add("git_commit", "string", change, params(root, Arg<std::string>{"message"}), git_commit);
    add("git_commit_merge", "string", change, params(root), git_commit_merge);
    add("git_push", "string", change, params(root), git_push);
    add("git_pull", "string", change, params(root), git_pull);
    add("git_reset_to_remote", "string", change, params(root), git_reset_to_remote);
    add("git_stash_push", "boolean", change,
        params(root, Arg<std::vector<std::string>>{"paths"}, Arg<std::string>{"message"}), git_stash_push);
    add("git_stash_pop", "null", change, params(root), git_stash_pop);
    add("git_keep_side", "null", change,
        params(root, Arg<std::string>{"path"}, Arg<std::string>{"side", "'mine' | 'cloud'"}), git_keep_side);
    add("git_conclude_set_aside", "null", change, params(root), git_conclude_set_aside);
}

}  // namespace docs
