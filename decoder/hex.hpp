#pragma once
// Hex text: pairs of hex digits in either case. Blanks and line feeds are removed wherever they
// stand; other white space may stand between pairs, never inside one.
#include <optional>
#include <string>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

struct HexResult {
    std::optional<Bytes> bytes;  // absent when the text is invalid
    std::string error;           // what is wrong and where, when invalid
};

// Where the text stands, for the error messages. Places count characters (Unicode code points)
// of the text as typed, blanks included, from 1: "position P" on their own, or "line L, column
// C" for a line of a bigger text whose first character stands in column first_column.
struct HexPlace {
    std::size_t line = 0;  // 0: no line, places are positions
    std::size_t first_column = 1;
};

// text is UTF-8; an error names the character itself ('Z', 'é'), a control character or an
// invisible one by its code (byte 0x09, U+00A0), and a byte that is not UTF-8 by its value.
HexResult read_hex(std::string_view text, HexPlace place = {});

// Two upper-case hex digits a byte, single blanks between bytes, bytes_per_line a line.
std::string format_hex_dump(ByteView data, std::size_t bytes_per_line = 16);

// Two upper-case digits a byte, bytes separated by single blanks, on one line.
std::string to_hex(ByteView data);

}  // namespace talvori
