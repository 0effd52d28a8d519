#pragma once
// Page operations with numbered names: create, move with renumbering, delete.
// Failures carry the text the UI shows.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace docs {

// "Hello, World!" -> "hello--world"; empty -> "untitled".
std::string slugify(std::string_view title);
// "01", "02", … "100": one more than the largest "NN-" prefix among the folder's entries.
std::string next_order_prefix(const std::filesystem::path& folder);
// "03-setup" -> "setup", "1-a" -> "a", "100-x" -> "x": any leading number and its "-" go.
std::string bare_name(std::string_view stem);

// "{NN}-{slug}.md" after the folder's last number, with the title as front matter and heading.
// Fails with the root and parent errors, "file already exists: {name}" or "write failed: …".
Result<std::string> create_doc(const std::string& project_root, const std::string& parent_rel,
                               const std::string& title);
// A page in the children folder of `parent_doc_rel` (created when missing). Fails with
// "parent_doc_rel is empty — use create_doc for top-level pages", "parent escapes docs root",
// "mkdir children dir failed: …" or the errors of create_doc.
Result<std::string> create_subpage(const std::string& project_root, const std::string& parent_doc_rel,
                                   const std::string& title);
// Fails with the root and parent errors, "folder already exists: {name}" or "mkdir failed: …".
Result<std::string> create_folder(const std::string& project_root, const std::string& parent_rel,
                                  const std::string& name);
// Moves a page (and its children folder) and renumbers the destination and source folders
// in the order the tree lists them; `dest_position` counts the destination's pages in that
// order. "index.md" keeps its name and the top place. A failure part-way undoes the
// renames already made.
Result<std::string> move_doc(const std::string& project_root, const std::string& src_rel,
                             const std::string& dest_parent_rel, std::uint64_t dest_position);
// Removes a page with its children folder, or a folder; answers the removed relative paths
// (folders with a trailing "/"). A page whose name without ".md" is "", "." or ".." has no
// children folder.
Result<std::vector<std::string>> delete_doc(const std::string& project_root, const std::string& rel_path);

}  // namespace docs
