#pragma once
// Writes report text straight into memory that the caller has made big enough: literal pieces
// copied at their compile-time sizes, decimal numbers through a table of digit pairs, hex bytes
// through a table of 256 pairs. No format strings, no capacity checks, no allocation.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decoder/bytes.hpp"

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
constexpr std::array<char, 512> make_hex_pairs() {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    std::array<char, 512> t{};
    for (int i = 0; i < 256; ++i) {
        t[2 * i] = DIGITS[i >> 4];
        t[2 * i + 1] = DIGITS[i & 0x0F];
    }
    return t;
}
inline constexpr std::array<char, 200> DECIMAL_PAIRS = make_decimal_pairs();
inline constexpr std::array<char, 512> HEX_PAIRS = make_hex_pairs();

}  // namespace text_tables

// Number of decimal digits of v.
inline std::size_t digit_count(std::uint64_t v) {
    std::size_t n = 1;
    for (;;) {
        if (v < 10) return n;
        if (v < 100) return n + 1;
        if (v < 1000) return n + 2;
        if (v < 10000) return n + 3;
        v /= 10000;
        n += 4;
    }
}

// The n decimal digits of v (v has at most n digits; zeros fill the rest), ending at end.
inline void write_digits_back(char* end, std::uint64_t v, std::size_t n) {
    using text_tables::DECIMAL_PAIRS;
    for (; n >= 2; n -= 2) {
        end -= 2;
        std::memcpy(end, &DECIMAL_PAIRS[2 * (v % 100)], 2);
        v /= 100;
    }
    if (n == 1) end[-1] = static_cast<char>('0' + v % 10);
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
    TextWriter& dec(std::uint64_t v) { return zeros(v, 0); }
    // Decimal in at least `width` columns: blanks on the left, blanks on the right, zeros on the left.
    TextWriter& right(std::uint64_t v, std::size_t width) {
        const std::size_t n = digit_count(v);
        if (n < width) blanks(width - n);
        return digits(v, n);
    }
    TextWriter& left(std::uint64_t v, std::size_t width) {
        const std::size_t n = digit_count(v);
        digits(v, n);
        return n < width ? blanks(width - n) : *this;
    }
    TextWriter& zeros(std::uint64_t v, std::size_t width) {
        const std::size_t n = digit_count(v);
        return digits(v, n < width ? width : n);
    }
    // v / 10^decimals with exactly `decimals` digits after the point.
    TextWriter& fixed(std::uint64_t v, unsigned decimals) {
        std::uint64_t scale = 1;
        for (unsigned i = 0; i < decimals; ++i) scale *= 10;
        dec(v / scale) << '.';
        return zeros(v % scale, decimals);
    }
    // Two upper-case hex digits.
    TextWriter& hex(std::uint8_t b) {
        std::memcpy(p_, &text_tables::HEX_PAIRS[2 * b], 2);
        p_ += 2;
        return *this;
    }
    // Two upper-case hex digits a byte, single blanks between bytes, a line feed every
    // bytes_per_line bytes. Needs room for 3 * data.size() bytes.
    TextWriter& hex_dump(ByteView data, std::size_t bytes_per_line) {
        if (data.empty()) return *this;
        if (bytes_per_line == 0) bytes_per_line = 16;
        for (std::size_t line = 0; line < data.size(); line += bytes_per_line) {
            if (line > 0) p_[-1] = '\n';
            const std::size_t end = std::min(data.size(), line + bytes_per_line);
            for (std::size_t i = line; i < end; ++i) hex(data[i]) << ' ';
        }
        --p_;  // no blank after the last byte
        return *this;
    }
    TextWriter& blanks(std::size_t n) {
        std::memset(p_, ' ', n);
        p_ += n;
        return *this;
    }

private:
    TextWriter& digits(std::uint64_t v, std::size_t n) {
        p_ += n;
        write_digits_back(p_, v, n);
        return *this;
    }

    char* p_;
};

}  // namespace talvori
