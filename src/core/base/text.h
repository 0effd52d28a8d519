#pragma once
// UTF-8 text: validation, code points and trimming. Machine output (git's, the CLI's)
// is trimmed of ASCII white space; text a user typed is trimmed of Unicode white space,
// so a title or message of only no-break spaces counts as empty.
#include <cstddef>
#include <string>
#include <string_view>

namespace docs {

// Strips ASCII white space (space, \t, \n, \r, \f, \v) at both ends.
inline std::string_view trim_ascii(std::string_view s) {
    constexpr std::string_view ws = " \t\n\r\f\v";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool is_valid_utf8(std::string_view s);
// White space by Unicode's White_Space property.
bool is_unicode_space(char32_t c);
// Strips Unicode white space at both ends.
std::string_view trim_space(std::string_view s);
// Decodes one code point at s[i], advancing i; invalid bytes come back as U+FFFD (one byte each).
char32_t next_code_point(std::string_view s, size_t& i);
void append_utf8(std::string& out, char32_t c);

}  // namespace docs
