#pragma once
// Images and other files below the docs root's "_assets" folder.
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace docs {

// Strict RFC 4648 decoding (canonical padding, zero trailing bits). Fails with the reason,
// as in "Invalid padding" or "Invalid symbol 42, offset 3.".
Result<std::string> decode_base64(std::string_view text);
// ASCII letters, digits, ".", "-" and "_" stay; every other character becomes "_".
std::string safe_asset_name(std::string_view filename);
// Writes the decoded bytes as "_assets/{milliseconds}-{safe name}" and answers that path. A
// stored file is never replaced: when the name is taken, the next free millisecond is used.
// Fails with "invalid base64: …", the root errors, "mkdir failed: …", "assets dir resolve
// failed: …", "assets path escapes docs root", "target escapes assets dir" or "write failed: …".
Result<std::string> write_asset(const std::string& project_root, const std::string& filename, const std::string& base64);
// The regular files directly in "_assets", as "_assets/{name}", sorted; none without the folder.
Result<std::vector<std::string>> list_assets(const std::string& project_root);

}  // namespace docs
