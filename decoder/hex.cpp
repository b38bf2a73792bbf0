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
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (c != ' ' && c != '\n') compact.push_back(c);
    }
    Bytes out;
    out.reserve(compact.size() / 2);
    std::size_t i = 0;
    while (i < compact.size()) {
        if (is_other_space(compact[i])) {
            ++i;
            continue;
        }
        const int hi = hex_value(compact[i]);
        if (hi < 0) {
            return {std::nullopt, fmt::format("non-hexadecimal character {} at position {}",
                                              describe(compact[i]), i + 1)};
        }
        if (i + 1 == compact.size()) {
            return {std::nullopt,
                    fmt::format("odd number of hex digits: '{}' at position {} has no partner",
                                compact[i], i + 1)};
        }
        const int lo = hex_value(compact[i + 1]);
        if (lo < 0) {
            const char* what = is_other_space(compact[i + 1]) ? "white space inside a pair"
                                                               : "non-hexadecimal character";
            return {std::nullopt, fmt::format("{} {} at position {}", what,
                                              describe(compact[i + 1]), i + 2)};
        }
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        i += 2;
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
