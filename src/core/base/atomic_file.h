#pragma once
// The one way the application replaces a file: a temporary file in the same folder,
// every byte written, the file flushed, renamed over the target, the folder flushed.
// A crash leaves the old file or the new one, never half of either. An existing
// target keeps its mode (and its owner where we may give it); a new file gets 0666
// before the file-creation mask, like a plain create. The recent list, the desktop's
// bookmark file, window state and the updater's package use it; page saves go through
// save_file, which keeps in-place semantics where a replacement would break them.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/base/result.h"

namespace docs {

class AtomicFile {
public:
    // Creates the temporary file beside `target`. Error: the OS error text.
    static Result<AtomicFile> create(const std::filesystem::path& target);
    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    ~AtomicFile();  // an uncommitted file is removed

    // Appends `data`. Error: the OS error text.
    Status write(std::string_view data);
    // The temporary file, open for writing (and reading back), and its name.
    int fd() const { return fd_; }
    const std::filesystem::path& temp_path() const { return temp_; }

    // Flushes and renames over the target. `mode` overrides the kept or default mode.
    // Error: the OS error text (errnum set); for the rename "replace {target}: {error}". The
    // target is untouched on failure.
    Status commit(std::optional<mode_t> mode = std::nullopt);
    // Flushes and gives the file the name `name` (in the same folder) only while nothing
    // else has it. Error: the OS error text, errnum EEXIST when the name is taken; the file
    // then stays uncommitted, so another name can be tried.
    Status commit_new(const std::filesystem::path& name);

private:
    AtomicFile(std::filesystem::path target, std::filesystem::path temp, int fd)
        : target_(std::move(target)), temp_(std::move(temp)), fd_(fd) {}
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
};

// The whole file in one step. Error: the OS error text.
Status write_file_atomically(const std::filesystem::path& target, std::string_view content);

// Saves a file the user edits. Replaced atomically as above when that keeps what the user
// relies on; otherwise truncated, rewritten in place and flushed: a file with several hard
// links (every name sees the new text), a file in a folder we may not add to, and a file
// whose owner or group a replacement could not keep. A read-only file (no write access for
// us, or no write bit at all) is left alone: EACCES. Error: the OS error text (errnum set).
Status save_file(const std::filesystem::path& target, std::string_view content);

}  // namespace docs
