/*
 * Writes the content to a new file beside the target, flushes it and renames it over the target,
 * removing the temporary file when a step fails.
 */
#include "atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "errors.h"

namespace docs {

namespace {

[[noreturn]] void fail(int err) { throw CommandError(os_error(err)); }

}  // namespace

void write_file_atomically(const std::filesystem::path& target, std::string_view content) {
    static std::atomic<unsigned> counter{0};
    const std::string base = target.string() + ".tmp-" + std::to_string(::getpid()) + "-";

    int fd = -1;
    std::string tmp;
    // O_EXCL with our own name rather than mkstemp: mkstemp forces mode 0600.
    for (int attempt = 0; fd < 0; ++attempt) {
        tmp = base + std::to_string(counter.fetch_add(1));
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is retried, with the next counter value; the 101st such clash
        // is reported.
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) fail(errno);
    }

    // Callers pass errno by value, before close and unlink can overwrite it.
    auto abandon = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        fail(err);
    };
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Flushed before the rename, so the target's name does not come to point at data not yet on
    // disk.
    if (::fsync(fd) != 0) abandon(errno);
    // Does not go through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(err);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        fail(err);
    }
}

}  // namespace docs
