#pragma once
// Writes report text straight into memory that the caller has made big enough: literal pieces
// copied at their compile-time sizes, decimal numbers through a table of digit pairs, hex bytes
// through a table of 256 entries. No format strings, no capacity checks, no allocation.
// A writer may store up to WRITER_SLACK bytes past the end of its text (later overwritten or
// left out), so every buffer it writes into has that much room more than the text needs.
// Pass a writer by value (and take it back): the position then stays in a register.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bytes.hpp"

namespace talvori {

namespace text_tables {

constexpr std::array<char, 200> make_decimal_pairs() {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[2 * i] = static_cast<char>('0' + i / 10);
        t[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return t;
}
// Each byte as two upper-case hex digits and two blanks.
constexpr std::array<char, 1024> make_hex_quads() {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::array<char, 1024> t{};
    for (int i = 0; i < 256; ++i) {
        t[4 * i] = DIGITS[i >> 4];
        t[4 * i + 1] = DIGITS[i & 0x0F];
        t[4 * i + 2] = t[4 * i + 3] = ' ';
    }
    return t;
}
// Each byte value in decimal: right-aligned in three columns (and a blank), or left-aligned
// with its length in the fourth byte.
constexpr std::array<char, 1024> make_byte_decimals(bool right_aligned) {
    std::array<char, 1024> t{};
    for (int i = 0; i < 256; ++i) {
        const char d[3] = {static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                           static_cast<char>('0' + i % 10)};
        const int n = i >= 100 ? 3 : i >= 10 ? 2 : 1;
        for (int k = 0; k < 4; ++k) t[4 * i + k] = ' ';
        for (int k = 0; k < n; ++k) t[4 * i + (right_aligned ? 3 - n : 0) + k] = d[3 - n + k];
        if (!right_aligned) t[4 * i + 3] = static_cast<char>(n);
    }
    return t;
}
inline constexpr std::array<char, 200> DECIMAL_PAIRS = make_decimal_pairs();
inline constexpr std::array<char, 1024> BYTE_RIGHT = make_byte_decimals(true);
inline constexpr std::array<char, 1024> BYTE_LEFT = make_byte_decimals(false);
inline constexpr std::array<char, 1024> HEX_QUADS = make_hex_quads();
inline constexpr char BLANKS[] = "                                ";  // 32

}  // namespace text_tables

inline constexpr std::size_t WRITER_SLACK = 32;

// Number of decimal digits of v.
inline std::size_t digit_count(std::uint32_t v) {
    if (v < 100) return v < 10 ? 1 : 2;
    if (v < 10000) return v < 1000 ? 3 : 4;
    if (v < 1000000) return v < 100000 ? 5 : 6;
    if (v < 100000000) return v < 10000000 ? 7 : 8;
    return v < 1000000000 ? 9 : 10;
}
inline std::size_t digit_count(std::uint64_t v) {
    std::size_t n = 0;
    for (; v > 0xFFFFFFFF; v /= 10) ++n;
    return n + digit_count(static_cast<std::uint32_t>(v));
}

// The n decimal digits of v (v has at most n digits; zeros fill the rest), ending at end.
template <class Unsigned>
void write_digits_back(char* end, Unsigned v, std::size_t n) {
    using text_tables::DECIMAL_PAIRS;
    for (; n > 2; n -= 2) {
        const Unsigned q = v / 100;
        end -= 2;
        std::memcpy(end, &DECIMAL_PAIRS[2 * static_cast<std::size_t>(v - q * 100)], 2);
        v = q;
    }
    if (n == 2) {
        std::memcpy(end - 2, &DECIMAL_PAIRS[2 * static_cast<std::size_t>(v)], 2);
    } else {
        end[-1] = static_cast<char>('0' + v);
    }
}

class TextWriter {
  public:
    explicit TextWriter(char* out) : p_(out) {}
    char* end() const { return p_; }

    // A string literal, copied at its compile-time size.
    template <std::size_t N>
    TextWriter& operator<<(const char (&literal)[N]) {
        std::memcpy(p_, literal, N - 1);
        p_ += N - 1;
        return *this;
    }
    TextWriter& operator<<(std::string_view s) {
        if (!s.empty()) std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
        return *this;
    }
    TextWriter& operator<<(char c) {
        *p_++ = c;
        return *this;
    }
    // A byte in decimal, through a table.
    TextWriter& dec_byte(std::uint8_t v) {
        std::memcpy(p_, &text_tables::BYTE_LEFT[4 * std::size_t{v}], 4);
        p_ += static_cast<unsigned char>(text_tables::BYTE_LEFT[4 * std::size_t{v} + 3]);
        return *this;
    }
    // A byte in three columns, blanks on the left.
    TextWriter& right_byte(std::uint8_t v) {
        std::memcpy(p_, &text_tables::BYTE_RIGHT[4 * std::size_t{v}], 4);
        p_ += 3;
        return *this;
    }
    TextWriter& dec(std::uint64_t v) {
        if (v <= 0xFFFFFFFF)
            return digits(static_cast<std::uint32_t>(v),
                          digit_count(static_cast<std::uint32_t>(v)));
        return digits(v, digit_count(v));
    }
    // Decimal in at least `width` (at most 32) columns: blanks on the left, blanks on the right,
    // zeros on the left.
    TextWriter& right(std::uint32_t v, std::size_t width) {
        const std::size_t n = digit_count(v);
        if (n < width) blanks(width - n);
        return digits(v, n);
    }
    TextWriter& left(std::uint32_t v, std::size_t width) {
        const std::size_t n = digit_count(v);
        if (n < width) std::memcpy(p_ + n, text_tables::BLANKS, 32);
        digits(v, n);
        if (n < width) p_ += width - n;
        return *this;
    }
    TextWriter& zeros(std::uint32_t v, std::size_t width) {
        const std::size_t n = digit_count(v);
        return digits(v, n < width ? width : n);
    }
    // v / 10^decimals with exactly `decimals` digits after the point.
    TextWriter& fixed(std::uint64_t v, unsigned decimals) {
        std::uint32_t scale = 1;
        for (unsigned i = 0; i < decimals; ++i) scale *= 10;
        dec(v / scale) << '.';
        return zeros(static_cast<std::uint32_t>(v % scale), decimals);
    }
    // Two upper-case hex digits.
    TextWriter& hex(std::uint8_t b) {
        hex_blank(p_, b);
        p_ += 2;
        return *this;
    }
    // Two decimal digits of v < 100.
    TextWriter& two_digits(unsigned v) {
        std::memcpy(p_, &text_tables::DECIMAL_PAIRS[2 * v], 2);
        p_ += 2;
        return *this;
    }
    // Two upper-case hex digits a byte, single blanks between bytes, a line feed every
    // bytes_per_line bytes: 3 * data.size() - 1 bytes.
    TextWriter& hex_dump(ByteView data, std::size_t bytes_per_line) {
        if (data.empty()) return *this;
        if (bytes_per_line == 0) bytes_per_line = 16;
        char* p = p_;
        const std::uint8_t* b = data.data();
        const std::uint8_t* const end = b + data.size();
        for (;;) {
            const auto rest = static_cast<std::size_t>(end - b);
            if (bytes_per_line == 16 && rest >= 16) {  // the usual full line, unrolled
#pragma GCC unroll 16
                for (std::size_t i = 0; i < 16; ++i) hex_blank(p + 3 * i, b[i]);
                b += 16;
                p += 48;
            } else {
                for (const std::uint8_t* line_end = b + std::min(bytes_per_line, rest);
                     b != line_end; ++b, p += 3) {
                    hex_blank(p, *b);
                }
            }
            if (b == end) break;
            p[-1] = '\n';
        }
        p_ = p - 1;  // no blank after the last byte
        return *this;
    }
    // n blanks, n at most 32.
    TextWriter& blanks(std::size_t n) {
        std::memcpy(p_, text_tables::BLANKS, 32);
        p_ += n;
        return *this;
    }

  private:
    // Two hex digits and two blanks at p.
    static void hex_blank(char* p, std::uint8_t b) {
        std::memcpy(p, &text_tables::HEX_QUADS[4 * std::size_t{b}], 4);
    }
    template <class Unsigned>
    TextWriter& digits(Unsigned v, std::size_t n) {
        p_ += n;
        write_digits_back(p_, v, n);
        return *this;
    }

    char* p_;
};

}  // namespace talvori
