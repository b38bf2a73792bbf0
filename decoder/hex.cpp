/*
 * Reads hex text into bytes, with error messages that name the offending character and its place,
 * and writes bytes back as upper-case hex. read_hex walks the text pair by pair. It skips blanks
 * and line feeds anywhere, but other white space only where a pair would start. On an error it
 * decodes the UTF-8 character at the failing index with character_at and names it with describe.
 * format_hex_dump sizes a string for three characters a byte, lets TextWriter fill it, and trims
 * the string to what was written.
 */
#include "hex.hpp"

#include <fmt/format.h>

#include "text_writer.hpp"

namespace talvori {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_other_space(char c) {
    return c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One character of UTF-8 text: its bytes, or a single byte that does not begin a well-formed
// sequence (overlong forms, surrogates and values past U+10FFFF included).
struct Character {
    std::string_view bytes;
    char32_t code = 0;
    bool valid = false;
};

// Any flaw gives a one-byte character, and a lead byte of C0, C1 or F5 to FF is never valid.
// Example: C3 A9 gives code 0xE9 ('é').
Character character_at(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const Character single{text.substr(i, 1), lead, lead < 0x80};
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return single;
    }
    if (text.size() - i < length) return single;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return single;
        code = code << 6 | (next & 0x3F);
    }
    // The least values reject overlong forms: E0 80 80 would decode to 0, which is below 0x800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return single;
    return {text.substr(i, length), code, true};
}

// Characters that show nothing of themselves: controls, white space and format characters.
bool is_invisible(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF;
}

std::string describe(const Character& c) {
    if (!c.valid) return fmt::format("byte 0x{:02X}", static_cast<unsigned char>(c.bytes[0]));
    // ASCII controls such as a tab are shown as their byte, other invisible characters by code
    // point. The unary + turns char32_t into an integer for fmt.
    if (c.code < 0x80 && is_invisible(c.code)) return fmt::format("byte 0x{:02X}", +c.code);
    if (is_invisible(c.code)) return fmt::format("U+{:04X}", +c.code);
    return fmt::format("'{}'", c.bytes);
}

}  // namespace

HexResult read_hex(std::string_view text, HexPlace place) {
    Bytes out;
    out.reserve(text.size() / 2);
    // Reading stops at the first character that is not ASCII, so the bytes before any place
    // named are ASCII: byte index and character count agree.
    auto where = [&](std::size_t i) {
        // Positions count from 1, while line places put index 0 at first_column.
        return place.line == 0
                   ? fmt::format("position {}", i + 1)
                   : fmt::format("line {}, column {}", place.line, place.first_column + i);
    };
    auto next_digit = [&](std::size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
        return i;
    };
    // next_digit skips blanks and line feeds. Other white space is skipped only where a pair
    // starts, so "0A\t1B" reads two bytes, while "0\tA" is an error inside a pair.
    for (std::size_t i = next_digit(0); i < text.size(); i = next_digit(i)) {
        if (is_other_space(text[i])) {
            ++i;
            continue;
        }
        if (hex_value(text[i]) < 0) {
            return {std::nullopt, fmt::format("non-hexadecimal character {} at {}",
                                              describe(character_at(text, i)), where(i))};
        }
        // Blanks and line feeds may separate a pair's digits: "0 A" reads as 0x0A.
        const std::size_t j = next_digit(i + 1);
        if (j == text.size()) {
            return {std::nullopt, fmt::format("odd number of hex digits: '{}' at {} has no partner",
                                              text[i], where(i))};
        }
        if (hex_value(text[j]) < 0) {
            const std::string what = describe(character_at(text, j));
            return {std::nullopt,
                    is_other_space(text[j])
                        ? fmt::format("white space ({}) inside a pair at {}", what, where(j))
                        : fmt::format("non-hexadecimal character {} at {}", what, where(j))};
        }
        // The first digit of a pair is the high nibble.
        out.push_back(static_cast<std::uint8_t>(hex_value(text[i]) << 4 | hex_value(text[j])));
        i = j + 1;
    }
    return {std::move(out), {}};
}

std::string format_hex_dump(ByteView data, std::size_t bytes_per_line) {
    // Three characters a byte cover two digits plus a blank or a line feed.
    std::string out(data.size() * 3 + WRITER_SLACK, '\0');
    TextWriter w(out.data());
    out.resize(static_cast<std::size_t>(w.hex_dump(data, bytes_per_line).end() - out.data()));
    return out;
}

std::string to_hex(ByteView data) {
    return format_hex_dump(data, data.size());
}

}  // namespace talvori
