#pragma once
// Hex text: pairs of hex digits in either case. Blanks and line feeds are removed wherever they
// stand; other white space may stand between pairs, never inside one.
#include <optional>
#include <string>
#include <string_view>

#include "decoder/bytes.hpp"

namespace talvori {

struct HexResult {
    std::optional<Bytes> bytes;  // absent when the text is invalid
    std::string error;           // what is wrong and where, when invalid
};

HexResult read_hex(std::string_view text);

// Two upper-case digits a byte, bytes separated by single blanks.
std::string to_hex(ByteView data);

}  // namespace talvori
