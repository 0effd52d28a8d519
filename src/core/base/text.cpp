/*
 * Checks, decodes, encodes and trims UTF-8 held as plain bytes. The decoder picks a length from
 * the lead byte and has the validator check those bytes before it combines them, and trimming
 * walks code points through the decoder from both ends. Malformed input does not stop a walk: it
 * comes back as U+FFFD, which is not white space, so trimming keeps it.
 */
#include "core/base/text.h"

#include <cstdint>
#include <cstring>

namespace docs {

bool is_valid_utf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Pages are mostly ASCII: skip eight bytes at a time while none has the high bit.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p >= end) break;
        unsigned c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        size_t n;
        std::uint32_t cp;
        // C0 and C1 could only start overlong forms, F5 and up would pass U+10FFFF, and 80 to BF
        // are continuation bytes, so none of them may lead.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (static_cast<size_t>(end - p) <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // The lead ranges still let through overlong forms, surrogates and values past the end of
        // Unicode: E0 80 80 gives 0, ED A0 80 gives D800 and F4 90 80 80 gives 110000.
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += n + 1;
    }
    return true;
}

// The caller must keep i below s.size(). Each call moves i by at least one, so a loop over it
// ends.
char32_t next_code_point(std::string_view s, size_t& i) {
    unsigned c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    size_t n = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
    if (n == 0 || i + n >= s.size() || !is_valid_utf8(s.substr(i, n + 1))) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits: for E2 82 AC, n is 2, the mask is 0F, and 2, 02 and
    // 2C join to 20AC.
    char32_t cp = c & (0x3F >> n);
    for (size_t k = 1; k <= n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n + 1;
    return cp;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_space(std::string_view s) {
    size_t start = 0;
    while (start < s.size()) {
        size_t i = start;
        if (!is_unicode_space(next_code_point(s, i))) break;
        start = i;
    }
    size_t end = s.size();
    while (end > start) {
        // Step back to the start of the last code point.
        size_t k = end - 1;
        while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80 && end - k < 4) --k;
        size_t i = k;
        char32_t c = next_code_point(s, i);
        // If decoding from k stops short of end, the tail is malformed and stays.
        if (i != end || !is_unicode_space(c)) break;
        end = k;
    }
    return s.substr(start, end - start);
}

}  // namespace docs
