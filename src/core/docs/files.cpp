/*
 * Small POSIX and filesystem helpers that report failure through Status, optional or bool instead
 * of exceptions. confined_target works out where a not yet existing path would land and only
 * computes; create_dirs and create_new_file do the actual creating, the latter through write_all.
 */
#include "core/docs/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <vector>

#include "core/base/paths.h"

namespace docs {

bool is_dir(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists_no_follow(const fs::path& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

std::uint64_t now_since_epoch(bool nanos) {
    auto d = std::chrono::system_clock::now().time_since_epoch();
    auto v = nanos ? std::chrono::duration_cast<std::chrono::nanoseconds>(d).count()
                   : std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    // A clock set before 1970 gives a negative count, which would wrap to a huge unsigned number;
    // it becomes 0.
    return v < 0 ? 0 : static_cast<std::uint64_t>(v);
}

std::string_view strip_slashes(std::string_view s) {
    while (!s.empty() && s.front() == '/') s.remove_prefix(1);
    while (!s.empty() && s.back() == '/') s.remove_suffix(1);
    return s;
}

Status write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail_os(errno);
        }
        // write may take only part of the data, so the loop continues with the rest.
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

Status create_new_file(const fs::path& path, std::string_view text, const std::string& prefix) {
    // O_EXCL makes the check and the creation one step, so of two callers racing for a name only
    // one succeeds.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail_os(prefix, errno);
    if (auto w = write_all(fd, text); !w) {
        ::close(fd);
        return fail_os(prefix, w.error().errnum);
    }
    if (::close(fd) != 0) return fail_os(prefix, errno);
    return {};
}

Status create_dirs(const fs::path& p, const std::string& prefix) {
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) return fail_os(prefix, ec.value());
    return {};
}

std::optional<fs::path> confined_target(const fs::path& docs, std::string_view rel) {
    if (has_nul(rel)) return std::nullopt;
    std::vector<fs::path> parts;
    // An absolute `rel` replaces `docs` in this join; the is_within check below then decides.
    fs::path full = docs / fs::path(std::string(rel));
    fs::path base = full.root_path();
    for (const auto& c : full.relative_path()) {
        if (c.empty() || c == ".") continue;
        parts.push_back(c);
    }
    // Tries the longest prefix first and shortens it until one exists. With only "a" present below
    // the docs root, "a/new/x.md" resolves at "a", and "new" and "x.md" are appended.
    for (size_t k = parts.size() + 1; k-- > 0;) {
        fs::path prefix = base;
        for (size_t i = 0; i < k; ++i) prefix /= parts[i];
        auto canon = canonical_opt(prefix);
        if (!canon) continue;
        fs::path out = *canon;
        for (size_t i = k; i < parts.size(); ++i) {
            // ".." can't be resolved through a folder that does not exist, so it is refused rather
            // than folded away as text.
            if (parts[i] == "..") return std::nullopt;
            out /= parts[i];
        }
        if (!is_within(out, docs)) return std::nullopt;
        return out;
    }
    return std::nullopt;
}

}  // namespace docs
