/*
 * Finds the path that a launch or a URL refers to, and builds the label and the escaped text for a
 * project's window. query_of cuts the query out and for_each_piece splits it at "&", and only then
 * does percent_decode run on a value, so an escaped "&" or "#" inside a path cannot end it early.
 * No function here keeps state between calls.
 */
#include "core/app/routing.h"

#include <cstdio>

#include "core/base/process.h"

namespace docs {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The query of a URL: after the first "?" following "://", up to a "#" fragment.
std::optional<std::string_view> query_of(std::string_view url) {
    auto scheme_end = url.find("://");
    auto q = url.find('?', scheme_end == std::string_view::npos ? 0 : scheme_end + 3);
    if (q == std::string_view::npos) return std::nullopt;
    auto query = url.substr(q + 1);
    return query.substr(0, query.find('#'));
}

// Calls f(piece) for each "&"-separated piece of a query.
template <typename F>
void for_each_piece(std::string_view query, F f) {
    for (;;) {
        auto amp = query.find('&');
        f(query.substr(0, amp));
        if (amp == std::string_view::npos) return;
        query.remove_prefix(amp + 1);
    }
}

}  // namespace

std::string percent_decode(std::string_view s) {
    std::string bytes;
    bytes.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        int hi, lo;
        // "%41" gives 4 * 16 + 1 = 65, the byte for A. In "%4" at the end, i + 2 is outside the
        // text, so the "%" is copied as it is.
        if (s[i] == '%' && i + 2 < s.size() && (hi = hex_value(s[i + 1])) >= 0 && (lo = hex_value(s[i + 2])) >= 0) {
            bytes.push_back(char(hi * 16 + lo));
            i += 2;
        } else {
            bytes.push_back(s[i]);
        }
    }
    return utf8_lossy(bytes);
}

std::optional<std::string> routed_path(const std::vector<std::string>& argv) {
    for (size_t i = 1; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        if (a.empty() || a.front() != '-') return a;
    }
    return std::nullopt;
}

DeepLink parse_deep_link(std::string_view url) {
    DeepLink link;
    auto query = query_of(url);
    if (!query) return link;
    for_each_piece(*query, [&](std::string_view piece) {
        if (piece.starts_with("path=")) link.path = percent_decode(piece.substr(5));
        else if (piece.starts_with("repo=")) link.repo = percent_decode(piece.substr(5));
    });
    return link;
}

std::string project_window_label(std::string_view canonical_path) {
    std::uint32_t h = 0x84222325u;
    // Reading the bytes as unsigned keeps those above 0x7F from being sign-extended before the
    // xor; the multiplication wraps at 32 bits. An empty path gives "project-84222325".
    for (unsigned char b : canonical_path) h = (h ^ b) * 0x1B3u;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", h);
    return std::string("project-") + hex;
}

std::string encode_window_path(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        switch (c) {
            case ' ': out += "%20"; break;
            case '#': out += "%23"; break;
            // Escaped so that a literal "%20" in a folder name becomes "%2520" and decodes back to
            // itself.
            case '%': out += "%25"; break;
            case '&': out += "%26"; break;
            case '+': out += "%2B"; break;
            case '=': out += "%3D"; break;
            case '?': out += "%3F"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> query_path(std::string_view url) {
    auto query = query_of(url);
    if (!query) return std::nullopt;
    std::optional<std::string> path;
    for_each_piece(*query, [&](std::string_view piece) {
        // `!path` keeps the first piece, even an empty "path=", which counts as found.
        if (!path && piece.starts_with("path=")) path = percent_decode(piece.substr(5));
    });
    return path;
}

bool has_query(std::string_view url) { return query_of(url).has_value(); }

}  // namespace docs
