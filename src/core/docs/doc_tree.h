#pragma once
// The page tree of a docs root: entry order, titles and icons from page text,
// and the flat pre-order listing the sidebar shows.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/base/text.h"

namespace docs {

struct DocEntry {
    std::string id;        // relative path without ".md" (folders: without trailing "/")
    std::string rel_path;  // relative path; folders end in "/"
    std::string title;
    std::optional<std::string> icon;
    int depth = 0;
    std::optional<std::string> parent_id;
    bool is_dir = false;
};

Json to_json(const DocEntry& e);
Json to_json(const std::vector<DocEntry>& entries);

// Sibling order of two ids: "index" first, then number prefixes by value, then bytes;
// a parent before its children. Negative, zero or positive like strcmp.
int compare_ids(std::string_view a, std::string_view b);

// Flat `key: value` lookup in the leading "---" block (no YAML parsing).
std::optional<std::string> front_matter_field(std::string_view text, std::string_view key);

// "01-getting-started" -> "Getting Started".
std::string readable_name(std::string_view name);

// Front-matter title, else the first "# " heading outside the front matter, else the readable name.
std::string page_title(std::string_view name, std::string_view text);

// Every page and folder below root/.project/docs in tree pre-order.
// Fails only with "invalid project_root: {error}".
Result<std::vector<DocEntry>> list_docs(const std::string& project_root);

// Full upper/lower-case forms (a few characters map to more than one).
std::string to_upper_char(char32_t c);
std::string to_lower_char(char32_t c);

}  // namespace docs
