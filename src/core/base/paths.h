#pragma once
// Path rules shared by every file command: canonical roots, containment in the
// docs root, relative output and display names; and the home folder.
#include <dirent.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace docs {

namespace fs = std::filesystem;

// What a path holding a NUL byte gets instead of an OS error: it cannot name any file.
inline constexpr const char* kNulInPath = "file name contained an unexpected NUL byte";
bool has_nul(std::string_view s);

// realpath(3); fails with prefix + ": " + os_error(errno), or prefix + ": " + kNulInPath
// for a path holding a NUL byte.
Result<fs::path> canonical(const fs::path& p, const std::string& prefix);
// realpath(3) or nullopt (also for a path holding a NUL byte).
std::optional<fs::path> canonical_opt(const fs::path& p);

// Canonical project root; failure "invalid project_root: {error}".
Result<fs::path> canonical_project_root(const std::string& project_root);
// Canonical root/.project/docs; failure "missing .project/docs: {error}".
Result<fs::path> canonical_docs_root(const fs::path& canonical_root);
// Both of the above in one step.
struct Roots {
    fs::path project;
    fs::path docs;
};
Result<Roots> resolve_roots(const std::string& project_root);

// Whole-component prefix test; both canonical. p == root counts as inside.
bool is_within(const fs::path& p, const fs::path& root);

// Parent folder given relative to the docs root (trimmed, "/" stripped, "" or "." = docs root),
// canonicalised ("parent dir not found: {error}") and confined ("parent escapes docs root").
struct ParentDir {
    fs::path dir;
    fs::path docs_root;
};
Result<ParentDir> resolve_parent_dir(const std::string& project_root, const std::string& rel_folder);

// Path relative to the docs root with "/" separators, invalid UTF-8 replaced;
// failure "rel-path compute failed: {error}".
Result<std::string> rel_output(const fs::path& abs, const fs::path& docs_root);

// Last component as text, or "project" when there is none or it is not valid UTF-8.
std::string display_name(const fs::path& p);

// The path or its nearest ancestor holding an entry ".git" (any type, links followed).
std::optional<fs::path> git_worktree_root(const fs::path& p);

// stat(2) through symbolic links: a regular file / a folder at p.
bool is_file_followed(const fs::path& p);
bool is_dir_followed(const fs::path& p);

// Path text with invalid UTF-8 bytes replaced by U+FFFD.
std::string path_text(const fs::path& p);

// HOME when set and not empty, else the user database's entry; nullopt when neither.
// The kind of a directory entry as readdir's DT_ constant, asking the file system (without
// following a link) when readdir could not tell: DT_DIR, DT_REG, DT_LNK, else DT_UNKNOWN.
// Fails with the OS error when the entry cannot be examined (it went away meanwhile).
Result<unsigned char> entry_type(int dirfd, const struct dirent& entry);

std::optional<fs::path> home_dir();
// The same rule for a given HOME value (null: unset) and user id.
std::optional<fs::path> home_dir_for(const char* home_env, uid_t uid);

}  // namespace docs
