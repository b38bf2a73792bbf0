#include "decoder/hex.hpp"

#include <fmt/format.h>

namespace talvori {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_other_space(char c) { return c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string describe(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return fmt::format("'{}'", c);
    return fmt::format("byte 0x{:02X}", u);
}

}  // namespace

HexResult read_hex(std::string_view text) {
    Bytes out;
    out.reserve(text.size() / 2);
    // Positions in messages count from 1 in the text as given.
    auto next_digit = [&](std::size_t i) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n')) ++i;
        return i;
    };
    for (std::size_t i = next_digit(0); i < text.size(); i = next_digit(i)) {
        if (is_other_space(text[i])) {
            ++i;
            continue;
        }
        if (hex_value(text[i]) < 0) {
            return {std::nullopt, fmt::format("non-hexadecimal character {} at position {}",
                                              describe(text[i]), i + 1)};
        }
        const std::size_t j = next_digit(i + 1);
        if (j == text.size()) {
            return {std::nullopt, fmt::format("odd number of hex digits: '{}' at position {} has "
                                              "no partner",
                                              text[i], i + 1)};
        }
        if (hex_value(text[j]) < 0) {
            if (is_other_space(text[j])) {
                return {std::nullopt, fmt::format("white space ({}) inside a pair at position {}",
                                                  describe(text[j]), j + 1)};
            }
            return {std::nullopt, fmt::format("non-hexadecimal character {} at position {}",
                                              describe(text[j]), j + 1)};
        }
        out.push_back(static_cast<std::uint8_t>(hex_value(text[i]) << 4 | hex_value(text[j])));
        i = j + 1;
    }
    return {std::move(out), {}};
}

std::string to_hex(ByteView data) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 3);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out.push_back(DIGITS[data[i] >> 4]);
        out.push_back(DIGITS[data[i] & 0x0F]);
    }
    return out;
}

}  // namespace talvori
