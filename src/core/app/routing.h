#pragma once
// Pure rules of the application host: argument routing, deep links, window
// labels and URLs. No GTK here so they are tested headlessly.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace docs {

// "%XX" (either case) is one byte; a lone "%" stays; "+" stays; bytes read as UTF-8 (invalid → U+FFFD).
std::string percent_decode(std::string_view s);

// The first argument after argv[0] that is empty or does not start with "-", if any.
std::optional<std::string> routed_path(const std::vector<std::string>& argv);

struct DeepLink {
    std::optional<std::string> path;
    std::optional<std::string> repo;
};
// Query after the first "?" following "://"; pieces "path=" / "repo=", later wins, values percent-decoded.
DeepLink parse_deep_link(std::string_view url);

// "project-" + 8 lower-case hex digits of the 32-bit FNV-1a-style hash of the canonical path text.
std::string project_window_label(std::string_view canonical_path);

// Escapes space # % & + = ? for the project window URL; nothing else changes.
std::string encode_window_path(std::string_view path);

// The percent-decoded value of the first "path=" piece of a URL's query, if any.
std::optional<std::string> query_path(std::string_view url);
// True when the URL has a query at all (text after "?").
bool has_query(std::string_view url);

}  // namespace docs
