#pragma once
#include <filesystem>
#include <string_view>

namespace docs {

// Replaces `target` with `content` through a temporary file in the same folder and a
// rename, so a crash leaves either the old file or the new one, never half of it.
// The new file gets 0666 before the file-creation mask, like a plain create.
// Throws CommandError(os_error(...)) on failure; the target is then untouched.
void write_file_atomically(const std::filesystem::path& target, std::string_view content);

}  // namespace docs
