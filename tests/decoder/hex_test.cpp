/*
 * Checks read_hex, which turns typed hex into bytes or into a placed error message, and the
 * writers to_hex and format_hex_dump. Digits are read in pairs in either case, with white space
 * allowed between pairs. Errors name the offending character as it was typed and give its place.
 * The place is a 1-based position, or with a HexPlace a line and a column: the column is the
 * HexPlace column plus the position minus 1.
 */
#include "hex.hpp"

#include <gtest/gtest.h>

namespace talvori {
namespace {

TEST(ReadHex, AcceptsPairsInEitherCaseWithBlanksAnywhere) {
    struct Case {
        const char* text;
        Bytes bytes;
    };
    // Only a space may sit inside a pair, so "c 0 0 0" reads C0 00; other white space is allowed
    // only between pairs.
    for (const auto& c : {Case{"", {}}, Case{"   ", {}}, Case{"c0 0a", {0xC0, 0x0A}},
                          Case{"c 0 0 0", {0xC0, 0x00}}, Case{"C0\n00", {0xC0, 0x00}},
                          Case{"\tC0\r00\v\f", {0xC0, 0x00}}, Case{"ABcd", {0xAB, 0xCD}}}) {
        const HexResult r = read_hex(c.text);
        ASSERT_TRUE(r.bytes) << c.text << ": " << r.error;
        EXPECT_EQ(*r.bytes, c.bytes) << c.text;
    }
}

// Places count characters as typed, blanks included; the character is named as it is.
TEST(ReadHex, RejectsWithAPlacedDescription) {
    struct Case {
        const char* text;
        HexPlace place;
        const char* error;
    };
    for (const auto& c : {
             // An odd count is blamed on the last digit, the one left without a partner: in "abc"
             // that is 'c' at position 3.
             Case{"abc", {}, "odd number of hex digits: 'c' at position 3 has no partner"},
             Case{"C0 0G", {}, "non-hexadecimal character 'G' at position 5"},
             Case{"ZZ", {}, "non-hexadecimal character 'Z' at position 1"},
             Case{"C\t0", {}, "white space (byte 0x09) inside a pair at position 2"},
             Case{"C\r0", {}, "white space (byte 0x0D) inside a pair at position 2"},
             Case{"C0 \n00 é", {}, "non-hexadecimal character 'é' at position 8"},
             Case{"0€", {}, "non-hexadecimal character '€' at position 2"},
             Case{"C0\u00A000", {}, "non-hexadecimal character U+00A0 at position 3"},
             Case{"C0\u200B", {}, "non-hexadecimal character U+200B at position 3"},
             Case{"\xC3", {}, "non-hexadecimal character byte 0xC3 at position 1"},
             Case{"C0\xE9\x41", {}, "non-hexadecimal character byte 0xE9 at position 3"},
             Case{"C0 00 ZZ", {4, 1}, "non-hexadecimal character 'Z' at line 4, column 7"},
             Case{"C0 0",
                  {2, 3},
                  "odd number of hex digits: '0' at line 2, column 6 has no "
                  "partner"},
         }) {
        const HexResult r = read_hex(c.text, c.place);
        EXPECT_FALSE(r.bytes) << c.text;
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(ToHex, UpperCaseSingleBlanksOnOneLine) {
    // Each byte is two upper-case digits, one space between bytes, so n bytes take 3n - 1
    // characters on a single line.
    EXPECT_EQ(to_hex(Bytes{0x00, 0xAB, 0x0F}), "00 AB 0F");
    EXPECT_EQ(to_hex({}), "");
    const std::string long_line = to_hex(Bytes(40, 0xC0));
    EXPECT_EQ(long_line.size(), 40u * 3 - 1);
    EXPECT_EQ(long_line.find('\n'), std::string::npos);
}

TEST(HexDump, CutsLinesOfSixteen) {
    Bytes b(20);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    // Lines break after 16 bytes by default, or after the count given, with no newline after the
    // last line, even a full one.
    EXPECT_EQ(format_hex_dump(b), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n10 11 12 13");
    EXPECT_EQ(format_hex_dump(b, 8),
              "00 01 02 03 04 05 06 07\n08 09 0A 0B 0C 0D 0E 0F\n10 11 12 13");
    EXPECT_EQ(format_hex_dump({}), "");
    EXPECT_EQ(format_hex_dump(Bytes(16, 0xAB)), "AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB AB");
}

}  // namespace
}  // namespace talvori
