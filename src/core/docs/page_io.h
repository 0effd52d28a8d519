#pragma once
// Reading and writing one page, and showing a path in the file manager. Paths are
// relative to the docs root and must stay inside it, through links too.
#include <string>

#include "core/base/result.h"

namespace docs {

// The page's text. Fails with "invalid project_root: …", "missing .project/docs: …",
// "file not found: …", "path escapes project docs root", "read failed: …" (also for a
// folder, a FIFO or text that is not UTF-8).
Result<std::string> read_doc(const std::string& project_root, const std::string& rel_path);

// Saves the page with save_file (atomically where that keeps its links, owner and mode,
// else in place; a read-only page is refused); a link is followed to its target, which
// must be inside the docs root.
// Fails with the root errors, "no parent dir", "parent dir not found: …", "missing file
// name", "path escapes project docs root" or "write failed: …"; the page is then untouched.
Status write_doc(const std::string& project_root, const std::string& rel_path, const std::string& content);

// Opens an existing path with xdg-open (no shell, one argument). Fails with
// "path does not exist: {path}" or "failed to open file manager: …".
Status reveal_path(const std::string& path);

}  // namespace docs
