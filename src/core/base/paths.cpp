/*
 * Resolves and checks the paths that file commands work with, and finds the home folder. A project
 * root is made canonical first, then its docs folder, and a requested folder is resolved below
 * that and tested for containment. The containment and relative-path functions compare whole
 * components without touching the disk, so they rely on their inputs having been canonicalised
 * before.
 */
#include "core/base/paths.h"

#include <pwd.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/base/constants.h"
#include "core/base/process.h"
#include "core/base/text.h"

namespace docs {

namespace {

// realpath(3); on failure returns nullopt with errno set. The C string would end at a
// NUL byte and name another path.
std::optional<fs::path> real_path(const fs::path& p) {
    if (has_nul(p.native())) {
        errno = EINVAL;
        return std::nullopt;
    }
    // Given a null buffer, realpath allocates the result with malloc, hence the release with free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return fs::path(resolved.get());
}

// A dangling symbolic link counts as absent, because stat reports on the target.
bool exists_following_links(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}


}  // namespace

bool has_nul(std::string_view s) { return s.find('\0') != std::string_view::npos; }

Result<fs::path> canonical(const fs::path& p, const std::string& prefix) {
    // Tested ahead of real_path so that the caller gets this message and not the text for EINVAL.
    if (has_nul(p.native())) return fail(prefix + ": " + kNulInPath);
    if (auto r = real_path(p)) return *r;
    return fail_errno(prefix);
}

std::optional<fs::path> canonical_opt(const fs::path& p) { return real_path(p); }

Result<fs::path> canonical_project_root(const std::string& project_root) {
    return canonical(project_root, "invalid project_root");
}

Result<fs::path> canonical_docs_root(const fs::path& canonical_root) {
    return canonical(canonical_root / kDocsDir, "missing .project/docs");
}

Result<Roots> resolve_roots(const std::string& project_root) {
    fs::path project = TRY(canonical_project_root(project_root));
    fs::path docs = TRY(canonical_docs_root(project));
    return Roots{std::move(project), std::move(docs)};
}

bool is_within(const fs::path& p, const fs::path& root) {
    // Comparing components keeps /a/bc out of /a/b, which a plain text prefix would let in. The
    // form with both end iterators also copes with a p shorter than root.
    auto [r, _] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end();
}

Result<ParentDir> resolve_parent_dir(const std::string& project_root, const std::string& rel_folder) {
    Roots roots = TRY(resolve_roots(project_root));
    std::string rel(trim_ascii(rel_folder));
    auto b = rel.find_first_not_of('/');
    // "/guide/api/" becomes "guide/api". The leading slash has to go, since joining an absolute
    // path with operator/ would discard the docs root.
    rel = b == std::string::npos ? std::string() : rel.substr(b, rel.find_last_not_of('/') - b + 1);
    fs::path candidate = (rel.empty() || rel == ".") ? roots.docs : roots.docs / rel;
    fs::path dir = TRY(canonical(candidate, "parent dir not found"));
    // This must follow canonical: only once ".." and symbolic links are resolved do the components
    // show where the folder really is.
    if (!is_within(dir, roots.docs)) return fail("parent escapes docs root");
    return ParentDir{std::move(dir), std::move(roots.docs)};
}

Result<std::string> rel_output(const fs::path& abs, const fs::path& docs_root) {
    auto [r, a] = std::mismatch(docs_root.begin(), docs_root.end(), abs.begin(), abs.end());
    if (r != docs_root.end()) return fail("rel-path compute failed: prefix not found");
    fs::path rel;
    // a stands at the first component below the docs root, so <docs>/guide/a.md gives "guide/a.md"
    // and the docs root itself gives an empty string.
    for (; a != abs.end(); ++a) rel /= *a;
    std::string text = path_text(rel);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

std::string display_name(const fs::path& p) {
    // Like a file name: the last real component; "." components do not count, ".." and "/" have none.
    std::string last;
    for (const auto& c : p) {
        // A trailing slash yields an empty last component; skipping it makes "/home/notes/" answer
        // "notes".
        if (c.empty() || c == ".") continue;
        last = c.native();
    }
    if (last.empty() || last == ".." || last == "/") return "project";
    // utf8_lossy changes only invalid text, so a difference means the name is not valid UTF-8.
    if (utf8_lossy(last) != last) return "project";
    return last;
}

std::optional<fs::path> git_worktree_root(const fs::path& p) {
    for (fs::path cur = p;; cur = cur.parent_path()) {
        if (exists_following_links(cur / ".git")) return cur;
        // The root directory is its own parent, which ends the climb for an absolute path. A
        // relative one shrinks to the empty path and ends there.
        if (cur == cur.parent_path() || cur.empty()) return std::nullopt;
    }
}

std::string path_text(const fs::path& p) { return utf8_lossy(p.native()); }

Result<unsigned char> entry_type(int dirfd, const struct dirent& entry) {
    // A known type is passed on unchanged, so a FIFO may come back as DT_FIFO here but as
    // DT_UNKNOWN from the fallback below. Callers should treat both as neither file, folder nor
    // link.
    if (entry.d_type != DT_UNKNOWN) return entry.d_type;
    struct stat st;
    if (::fstatat(dirfd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return fail_os(errno);
    if (S_ISDIR(st.st_mode)) return static_cast<unsigned char>(DT_DIR);
    if (S_ISREG(st.st_mode)) return static_cast<unsigned char>(DT_REG);
    if (S_ISLNK(st.st_mode)) return static_cast<unsigned char>(DT_LNK);
    return static_cast<unsigned char>(DT_UNKNOWN);
}

std::optional<fs::path> home_dir() { return home_dir_for(std::getenv("HOME"), ::getuid()); }

std::optional<fs::path> home_dir_for(const char* home_env, uid_t uid) {
    if (home_env != nullptr && *home_env != '\0') return fs::path(home_env);
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
    for (;;) {
        struct passwd pw {};
        struct passwd* found = nullptr;
        int rc = ::getpwuid_r(uid, &pw, buf.data(), buf.size(), &found);
        // The buffer was too small for the entry. From 16384 bytes it doubles up to 1 MiB; if that
        // is still too small, the ERANGE falls through to the nullopt below.
        if (rc == ERANGE && buf.size() < (1u << 20)) {
            buf.resize(buf.size() * 2);
            continue;
        }
        if (rc != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
        // pw_dir points into buf, so the path copies it before the buffer is freed.
        return fs::path(found->pw_dir);
    }
}

bool is_file_followed(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_dir_followed(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace docs
