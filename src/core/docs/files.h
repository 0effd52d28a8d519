#pragma once
// File-system steps the docs commands share: stat checks, whole writes, folder
// creation and the containment of paths that do not exist yet.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace docs {

namespace fs = std::filesystem;

// stat(2) through links: a folder at p.
bool is_dir(const fs::path& p);
// lstat(2): anything at p, links included.
bool exists_no_follow(const fs::path& p);
// Milliseconds or nanoseconds since the epoch: stamps in asset and temporary names.
std::uint64_t now_since_epoch(bool nanos);
// "a/b/" -> "a/b", "/x" -> "x".
std::string_view strip_slashes(std::string_view s);

// Writes all of `data` to `fd`. Error: the OS error text.
Status write_all(int fd, std::string_view data);
// Creates `text` as a new file at `path` (O_EXCL, never through a link): whole or not at all
// as far as the caller can tell. Error: "{prefix}: {os error}" (errnum EEXIST when taken).
Status create_new_file(const fs::path& path, std::string_view text, const std::string& prefix);
// mkdir -p. Error: "{prefix}: {os error}".
Status create_dirs(const fs::path& p, const std::string& prefix);

// The path `rel` below `docs` would have once its missing folders are created: its longest
// existing ancestor, canonicalised, plus the rest. nullopt when that is outside the docs root
// or the missing part climbs with "..".
std::optional<fs::path> confined_target(const fs::path& docs, std::string_view rel);

}  // namespace docs
