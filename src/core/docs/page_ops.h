#pragma once
// Page input and output, page operations with numbered names, assets and
// reveal. Every function throws CommandError with the text the UI shows.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docs {

std::string read_doc(const std::string& project_root, const std::string& rel_path);
// Atomic: a temporary file next to the page is written, flushed and renamed over it.
void write_doc(const std::string& project_root, const std::string& rel_path, const std::string& content);
// Opens an existing path with xdg-open (no shell, one argument).
void reveal_path(const std::string& path);

// "Hello, World!" -> "hello--world"; empty -> "untitled".
std::string slugify(std::string_view title);
// "01", "02", … "100": one more than the largest "NN-" prefix among the folder's entries.
std::string next_order_prefix(const std::filesystem::path& folder);
// "03-setup" -> "setup"; names without a two-digit prefix stay whole.
std::string bare_name(std::string_view stem);

std::string create_doc(const std::string& project_root, const std::string& parent_rel, const std::string& title);
std::string create_subpage(const std::string& project_root, const std::string& parent_doc_rel,
                           const std::string& title);
std::string create_folder(const std::string& project_root, const std::string& parent_rel, const std::string& name);
// Moves a page (and its children folder) and renumbers the destination and source folders.
// A failure part-way undoes the renames already made.
std::string move_doc(const std::string& project_root, const std::string& src_rel, const std::string& dest_parent_rel,
                     std::uint64_t dest_position);
std::vector<std::string> delete_doc(const std::string& project_root, const std::string& rel_path);

// Strict RFC 4648 decoding (canonical padding, zero trailing bits); nullopt with `error` set otherwise.
std::optional<std::string> decode_base64(std::string_view text, std::string& error);
// ASCII letters, digits, ".", "-" and "_" stay; every other character becomes "_".
std::string safe_asset_name(std::string_view filename);
std::string write_asset(const std::string& project_root, const std::string& filename, const std::string& base64);
std::vector<std::string> list_assets(const std::string& project_root);

}  // namespace docs
