#pragma once
// Byte strings read as ISO-8859-1 (Latin-1) text: one character a byte, of the same code.
#include <cstddef>
#include <cstdint>

#include "bytes.hpp"

namespace talvori {

// White space of Latin-1 text: blank, tab, line feed, vertical tab, form feed, carriage return,
// the separators 0x1C to 0x1F, next line (0x85) and no-break space (0xA0).
constexpr bool is_latin1_space(std::uint8_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1C && c <= 0x1F) || c == 0x85 ||
           c == 0xA0;
}

// The text without white space at either end.
inline ByteView strip_latin1_space(ByteView text) {
    const std::uint8_t* first = text.data();
    const std::uint8_t* last = first + text.size();
    while (first < last && is_latin1_space(*first)) ++first;
    while (last > first && is_latin1_space(last[-1])) --last;
    return {first, static_cast<std::size_t>(last - first)};
}

// Writes the text as UTF-8 at out (at most two bytes a character, control characters
// unchanged) and returns the end of what it wrote.
inline char* latin1_to_utf8(ByteView text, char* out) {
    for (const std::uint8_t b : text) {
        if (b < 0x80) {
            *out++ = static_cast<char>(b);
        } else {
            *out++ = static_cast<char>(0xC0 | b >> 6);
            *out++ = static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

}  // namespace talvori
