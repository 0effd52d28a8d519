#include "core/git/commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/base/constants.h"
#include "core/base/errors.h"
#include "core/git/runner.h"
#include "core/base/text.h"

namespace docs {

namespace {

namespace fs = std::filesystem;

const std::string kDocs{docs::kDocsDir};

[[noreturn]] void fail(const GitError& e) { throw CommandError(serialize_git_error(e)); }

std::string must(GitRun r) {
    if (!r.ok) fail(r.error);
    return std::move(r.out);
}

std::string must(PlainRun r) {
    if (!r.ok) throw CommandError(r.error);
    return std::move(r.out);
}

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

// --- queries ---

Json git_status(const std::string& root) {
    std::string out = must(run_git_plain(root, {"status", "--porcelain=v1", "-uall", "--", kDocs}));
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
        Json entry = Json::object();
        entry["rel_path"] = path.substr(docs_prefix.size());
        entry["code"] = std::string(line.substr(0, 2));
        list.push_back(std::move(entry));
    });
    return list;
}

Json git_log(const std::string& root, const std::optional<std::string>& rel_path,
             std::optional<std::uint64_t> limit) {
    const std::uint64_t count = limit ? std::min<std::uint64_t>(*limit, 500) : 20;
    std::vector<std::string> args{"log", "-n" + std::to_string(count), "--pretty=format:%H%x09%h%x09%an%x09%aI%x09%s"};
    if (rel_path) {
        args.push_back("--");
        args.push_back(kDocs + "/" + *rel_path);
    }
    std::string out = must(run_git_plain(root, args));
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

std::uint32_t count_or_zero(const PlainRun& r) {
    if (!r.ok) return 0;
    std::string_view t = trim_ascii(r.out);
    std::uint32_t v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || t.empty()) return 0;
    return v;
}

Json git_sync_status(const std::string& root, bool fetch) {
    PlainRun b = run_git_plain(root, {"rev-parse", "--abbrev-ref", "HEAD"});
    std::string branch = b.ok ? std::string(trim_ascii(b.out)) : "HEAD";

    bool fetched = false;
    Json fetch_error = nullptr;
    if (fetch) {
        PlainRun f = run_git_plain(root, {"fetch", "--quiet"});
        fetched = f.ok;
        if (!f.ok) fetch_error = f.error;
    }

    Json upstream = nullptr;
    std::uint32_t ahead = 0, behind = 0;
    PlainRun u = run_git_plain(root, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"});
    std::string up = u.ok ? std::string(trim_ascii(u.out)) : "";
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

Json merge_state(bool in_progress, std::vector<std::string> files) {
    Json rec = Json::object();
    rec["in_progress"] = in_progress;
    rec["conflicting_files"] = std::move(files);
    return rec;
}

Json git_merge_state(const std::string& root) {
    std::error_code ec;
    const fs::path dotgit = fs::path(root) / ".git";
    if (fs::is_directory(dotgit, ec)) {
        // The top of an ordinary repository: the marker is right here, no git needed.
        if (!fs::exists(dotgit / "MERGE_HEAD", ec)) return merge_state(false, {});
        return merge_state(true, conflicting_files(root, ""));
    }
    // A sub-folder or a linked working tree: ask git where it keeps the marker.
    PlainRun r = run_git_plain(root, {"rev-parse", "--show-prefix", "--git-path", "MERGE_HEAD"});
    if (!r.ok) return merge_state(false, {});
    std::string_view out = r.out;
    size_t nl = out.find('\n');
    if (nl == std::string_view::npos) return merge_state(false, {});
    std::string prefix(out.substr(0, nl));
    std::string marker(out.substr(nl + 1));
    while (!marker.empty() && (marker.back() == '\n' || marker.back() == '\r')) marker.pop_back();
    fs::path marker_path = fs::path(marker).is_absolute() ? fs::path(marker) : fs::path(root) / marker;
    if (marker.empty() || !fs::exists(marker_path, ec)) return merge_state(false, {});
    return merge_state(true, conflicting_files(root, prefix));
}

// --- changes ---

// Runs a step whose exit status alone matters; nullopt when git could not be started.
std::optional<bool> status_only(const std::string& root, const std::vector<std::string>& args, int& spawn_errno) {
    GitExit x = exec_git(root, args);
    spawn_errno = x.spawn_errno;
    if (x.spawn_errno) return std::nullopt;
    return x.success;
}

// True when the staging area holds something; fails when git cannot be started.
bool has_staged_changes(const std::string& root) {
    int err = 0;
    auto same = status_only(root, {"diff", "--cached", "--quiet"}, err);
    if (!same) fail(GitError::other("git diff failed: " + os_error(err)));
    return !*same;
}

std::string short_head(const std::string& root) {
    PlainRun r = run_git_plain(root, {"rev-parse", "--short", "HEAD"});
    return r.ok ? std::string(trim_ascii(r.out)) : "";
}

Json git_add(const std::string& root, const std::vector<std::string>& paths) {
    if (paths.empty()) return nullptr;
    std::vector<std::string> args{"add", "--"};
    args.insert(args.end(), paths.begin(), paths.end());
    must(run_git(root, args));
    return nullptr;
}

Json git_commit(const std::string& root, const std::string& message) {
    if (trim_ascii(message).empty()) fail(GitError::other("commit message is empty"));
    must(run_git(root, {"add", "--", kDocs}));
    if (!has_staged_changes(root)) fail(GitError::other("no changes to commit"));
    must(run_git(root, {"commit", "-m", message}));
    return short_head(root);
}

Json git_commit_merge(const std::string& root) {
    if (!has_staged_changes(root)) return "nothing to commit";
    must(run_git(root, {"commit", "--no-edit"}));
    return short_head(root);
}

Json git_push(const std::string& root) {
    GitExit x = exec_git(root, {"push"});
    if (x.spawn_errno) fail(GitError::other("git push failed to spawn: " + os_error(x.spawn_errno)));
    if (!x.success) fail(classify_git_error({"push"}, x.err));
    return first_line_summary(x.err, "ok");
}

// Paths with local changes anywhere in the working tree, relative to the project.
std::vector<std::string> local_changes(const std::string& root) {
    std::vector<std::string> top_paths;
    PlainRun r = run_git_plain(root, {"status", "--porcelain", "-z"});
    if (!r.ok) return {};
    bool skip_next = false;
    for_each_piece(r.out, '\0', [&](std::string_view rec) {
        if (skip_next) {  // the path a rename or copy came from
            skip_next = false;
            return;
        }
        if (rec.size() < 3) return;
        std::string_view code = rec.substr(0, 2);
        if ((code[0] == ' ' && code[1] == ' ') || is_conflict_code(code)) return;
        top_paths.emplace_back(rec.substr(3));
        skip_next = code.find_first_of("RC") != std::string_view::npos;
    });
    if (top_paths.empty()) return {};
    const std::string prefix = project_prefix(root);
    std::vector<std::string> paths;
    for (const auto& p : top_paths) paths.push_back(project_relative(p, prefix));
    return paths;
}

Json git_pull(const std::string& root) {
    if (auto dirty = local_changes(root); !dirty.empty())
        fail({GitErrorKind::WorkingTreeDirty, std::move(dirty), "Local changes would be overwritten by merge"});

    GitRun ff = run_git(root, {"pull", "--ff-only"});
    if (ff.ok) return first_line_summary(ff.out, "Up to date");
    if (ff.error.kind != GitErrorKind::Diverged) fail(ff.error);

    GitRun merge = run_git(root, {"pull", "--no-rebase"});
    if (merge.ok) return first_line_summary(merge.out, "Up to date");
    if (merge.error.kind == GitErrorKind::MergeConflict || merge.error.kind == GitErrorKind::Other) {
        if (auto files = conflicting_files(root); !files.empty()) fail({GitErrorKind::MergeConflict, std::move(files), {}});
    }
    fail(merge.error);
}

Json git_reset_to_remote(const std::string& root) {
    int ignored = 0;
    status_only(root, {"merge", "--abort"}, ignored);
    must(run_git(root, {"fetch", "--quiet"}));
    std::string upstream(trim_ascii(must(run_git(root, {"rev-parse", "--abbrev-ref", "--symbolic-full-name", "@{upstream}"}))));
    if (upstream.empty()) fail({GitErrorKind::NoUpstream, {}, {}});
    must(run_git(root, {"reset", "--hard", upstream}));
    return upstream;
}

Json git_stash_push(const std::string& root, const std::vector<std::string>& paths, const std::string& message) {
    std::vector<std::string> args{"stash", "push", "--include-untracked"};
    if (!trim_ascii(message).empty()) {
        args.push_back("-m");
        args.push_back(message);
    }
    if (!paths.empty()) {
        args.push_back("--");
        args.insert(args.end(), paths.begin(), paths.end());
    }
    std::string out = must(run_git(root, args));
    return lower_for_match(out).find("no local changes") == std::string::npos;
}

Json git_stash_pop(const std::string& root) {
    GitExit x = exec_git(root, {"stash", "pop"});
    if (x.spawn_errno) fail(GitError::other("git stash pop failed to spawn: " + os_error(x.spawn_errno)));
    if (!x.success) {
        if (auto files = conflicting_files(root); !files.empty()) fail({GitErrorKind::MergeConflict, std::move(files), {}});
        fail(classify_git_error({"stash", "pop"}, x.err));
    }
    return nullptr;
}

}  // namespace

void register_git_commands(Dispatcher& d) {
    d.declare_type("ChangedFile", "{ rel_path: string; code: string }");
    d.declare_type("CommitRecord", "{ sha: string; short_sha: string; author: string; date: string; message: string }");
    d.declare_type("SyncStatus",
                   "{ branch: string; upstream: string | null; ahead: number; behind: number; fetched: boolean;"
                   " fetch_error: string | null }");
    d.declare_type("MergeState", "{ in_progress: boolean; conflicting_files: string[] }");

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
        [](const std::string& r, const std::optional<std::string>& rel) {
            Json list = git_log(r, rel, 1);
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
}

}  // namespace docs
