#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <utility>

#include "core/base/paths.h"

namespace docs {

Result<AtomicFile> AtomicFile::create(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    // Short and independent of the target's name: any name the folder can hold can be saved.
    const std::string base = (target.parent_path() / ".tmp-").string() + std::to_string(::getpid()) + "-";
    // O_EXCL with our own name rather than mkstemp: mkstemp forces mode 0600.
    for (int attempt = 0;; ++attempt) {
        std::string temp = base + std::to_string(counter.fetch_add(1));
        int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return AtomicFile(target, temp, fd);
        if (errno != EEXIST || attempt >= 100) return fail_os(errno);
    }
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : target_(std::move(other.target_)), temp_(std::exchange(other.temp_, {})), fd_(std::exchange(other.fd_, -1)) {}

AtomicFile::~AtomicFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

Status AtomicFile::write(std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail_os(errno);
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

Status AtomicFile::commit(std::optional<mode_t> mode) {
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (!mode) mode = st.st_mode & 07777;
        if (::fchown(fd_, st.st_uid, st.st_gid) != 0) { /* not ours to give: the file stays ours */ }
    }
    if (mode && ::fchmod(fd_, *mode) != 0) return fail_os(errno);
    if (::fsync(fd_) != 0) return fail_os(errno);
    if (::close(std::exchange(fd_, -1)) != 0) return fail_os(errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        return Error{"replace " + path_text(target_) + ": " + os_error(err), err};
    }
    temp_.clear();
    // The rename is durable once the folder is flushed; failing that changes nothing for the caller.
    int dir = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Status AtomicFile::commit_new(const std::filesystem::path& name) {
    if (::fsync(fd_) != 0) return fail_os(errno);
    int rc = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames: a hard link is just as exclusive.
        rc = ::link(temp_.c_str(), name.c_str());
        if (rc == 0) ::unlink(temp_.c_str());
    }
    if (rc != 0) return fail_os(errno);
    temp_.clear();
    if (::close(std::exchange(fd_, -1)) != 0) return fail_os(errno);
    int dir = ::open(name.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Status write_file_atomically(const std::filesystem::path& target, std::string_view content) {
    auto file = TRY(AtomicFile::create(target));
    TRY(file.write(content));
    return file.commit();
}

namespace {

Status write_in_place(const std::filesystem::path& target, std::string_view content) {
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return fail_os(errno);
    Status written = [&]() -> Status {
        while (!content.empty()) {
            ssize_t n = ::write(fd, content.data(), content.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail_os(errno);
            content.remove_prefix(static_cast<size_t>(n));
        }
        if (::fsync(fd) != 0) return fail_os(errno);
        return {};
    }();
    if (::close(fd) != 0 && written) return fail_os(errno);
    return written;
}

}  // namespace

Status save_file(const std::filesystem::path& target, std::string_view content) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return write_file_atomically(target, content);
    // Read-only for us, or marked read-only for everyone (which root would otherwise ignore).
    if (::access(target.c_str(), W_OK) != 0) return fail_os(errno);
    if ((st.st_mode & 0222) == 0) return fail_os(EACCES);
    // Every other name of the file must see the new text.
    if (st.st_nlink > 1) return write_in_place(target, content);
    auto file = AtomicFile::create(target);
    // A folder we may not add to: the file itself is still ours to write. Any other failure
    // (a full disk) is reported; rewriting in place then could lose the old text.
    if (!file && (file.error().errnum == EACCES || file.error().errnum == EPERM)) return write_in_place(target, content);
    if (!file) return std::move(file).error();
    // A replacement we cannot give the file's owner and group would take the file from them.
    if (::fchown(file->fd(), st.st_uid, st.st_gid) != 0) {
        if (errno != EPERM) return fail_os(errno);
        return write_in_place(target, content);
    }
    TRY(file->write(content));
    return file->commit();
}

}  // namespace docs
