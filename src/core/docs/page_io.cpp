/*
 * Reads and saves single pages, and shows a path in the file manager. Reading and writing both
 * resolve the project's roots first, then canonicalise the path and check that it lies within the
 * docs root before any content is touched. Reading needs the file itself to exist; writing needs
 * only its parent folder, and follows links by hand in resolve_write_target so that the final save
 * goes to the real file.
 */
#include "core/docs/page_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/base/atomic_file.h"
#include "core/base/paths.h"
#include "core/base/process.h"
#include "core/docs/doc_tree.h"
#include "core/docs/files.h"

namespace docs {

namespace {

// The file a write to canonical parent + name really changes: links are followed (even
// dangling ones) and every hop must stay inside the docs root.
Result<fs::path> resolve_write_target(const fs::path& parent, const fs::path& name, const fs::path& docs) {
    fs::path target = parent / name;
    for (int hops = 0;; ++hops) {
        struct stat st;
        // Also ends the loop when nothing exists at the target, which is the normal case for a new
        // page.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        // Bounds the walk, so links that keep leading to other links end with ELOOP instead of
        // looping forever.
        if (hops >= 40) return fail_os("write failed", ELOOP);
        std::error_code ec;
        fs::path link = fs::read_symlink(target, ec);
        if (ec) return fail_os("write failed", ec.value());
        // A relative link counts from the folder that holds the link, not from the working
        // directory.
        fs::path next = link.is_absolute() ? link : target.parent_path() / link;
        std::optional<fs::path> resolved = canonical_opt(next);
        if (!resolved) {
            // Dangling: the folder it points into must exist for a write to land anywhere.
            auto dir = canonical_opt(next.parent_path());
            if (!dir) return fail_os("write failed", ENOENT);
            resolved = *dir / next.filename();
        }
        if (!is_within(*resolved, docs)) return fail("path escapes project docs root");
        // The new target goes round again, since the name a dangling link points to may have
        // become a link itself.
        target = *resolved;
    }
}

// Closes the descriptor on every return path of read_doc. Copying is disabled because two owners
// would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

Result<std::string> read_doc(const std::string& project_root, const std::string& rel_path) {
    Roots r = TRY(resolve_roots(project_root));
    if (has_nul(rel_path)) return fail(std::string("file not found: ") + kNulInPath);
    fs::path p = TRY(canonical(r.docs / rel_path, "file not found"));
    // Checked on the canonical path, so "..", an absolute `rel_path` and links are already
    // resolved.
    if (!is_within(p, r.docs)) return fail("path escapes project docs root");
    // Non-blocking open so a FIFO in the docs folder cannot hang the call.
    Fd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return fail_os("read failed", errno);
    struct stat st;
    // Asks the open descriptor, so the type and size belong to the very file that is read.
    if (::fstat(fd.get(), &st) != 0) return fail_os("read failed", errno);
    if (S_ISDIR(st.st_mode)) return fail_os("read failed", EISDIR);
    if (!S_ISREG(st.st_mode)) return fail_os("read failed", EINVAL);
    std::string text;
    // The extra byte leaves room to detect the end: a 100-byte file gets 101, the first read fills
    // 100 and the second returns 0 without growing the buffer. The size is only a first guess, as
    // the file may grow meanwhile.
    text.resize(static_cast<size_t>(st.st_size) + 1);
    size_t len = 0;
    for (;;) {
        if (len == text.size()) text.resize(text.size() * 2 + 4096);
        ssize_t n = ::read(fd.get(), text.data() + len, text.size() - len);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_os("read failed", errno);
        }
        if (n == 0) break;
        len += static_cast<size_t>(n);
    }
    text.resize(len);
    if (!is_valid_utf8(text)) return fail("read failed: stream did not contain valid UTF-8");
    return text;
}

Status write_doc(const std::string& project_root, const std::string& rel_path, const std::string& content) {
    Roots r = TRY(resolve_roots(project_root));
    fs::path target = r.docs / rel_path;
    // Split like a path library that ignores "." and empty components: "a/./" names "a".
    std::vector<fs::path> parts;
    for (const auto& c : target.relative_path())
        if (!c.empty() && c != ".") parts.push_back(c);
    if (parts.empty()) return fail("no parent dir");
    fs::path parent = target.root_path();
    // Joins everything but the last component. The parent must already exist, as missing folders
    // are not created here.
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent /= parts[i];
    const fs::path& name = parts.back();
    if (has_nul(rel_path)) return fail(std::string("parent dir not found: ") + kNulInPath);
    fs::path canon_parent = TRY(canonical(parent, "parent dir not found"));
    if (!is_within(canon_parent, r.docs)) return fail("path escapes project docs root");
    // ".." as the last component names a folder, not a file to write.
    if (name == "..") return fail("missing file name");
    fs::path file = TRY(resolve_write_target(canon_parent, name, r.docs));
    if (auto w = save_file(file, content); !w) return fail_os("write failed", w.error().errnum);
    return {};
}

// Rejecting an empty path first is also what makes the later look at its first character valid.
// Success means only that the launch worked, not that a window appeared.
Status reveal_path(const std::string& path) {
    struct stat st;
    if (path.empty() || has_nul(path) || ::stat(path.c_str(), &st) != 0) return fail("path does not exist: " + path);
    // A relative name starting with "-" would read as an option.
    std::string arg = path.front() == '-' ? "./" + path : path;
    ProcessSpec xdg_open;
    xdg_open.program = "xdg-open";
    xdg_open.args = {arg};
    if (auto r = spawn_detached(xdg_open); !r) return fail_os("failed to open file manager", r.error().errnum);
    return {};
}

}  // namespace docs
