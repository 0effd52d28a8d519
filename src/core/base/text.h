#pragma once
#include <string_view>

namespace docs {

// Strips ASCII white space (space, \t, \n, \r, \f, \v) at both ends.
inline std::string_view trim_ascii(std::string_view s) {
    constexpr std::string_view ws = " \t\n\r\f\v";
    const auto b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}  // namespace docs
