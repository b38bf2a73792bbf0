#pragma once
// A small append-only text builder for the frame report: literal pieces, padded decimal
// numbers and hex bytes written straight into one buffer, without format-string parsing.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace talvori {

class TextWriter {
public:
    explicit TextWriter(std::size_t capacity) { out_.resize(capacity); }

    TextWriter& operator<<(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        len_ += s.size();
        return *this;
    }
    TextWriter& operator<<(char c) {
        *room(1) = c;
        ++len_;
        return *this;
    }
    // Decimal, at least `width` columns, blanks on the left (right-aligned) or right.
    TextWriter& right(std::uint64_t v, std::size_t width) { return number(v, width, ' ', false); }
    TextWriter& left(std::uint64_t v, std::size_t width) { return number(v, width, ' ', true); }
    TextWriter& zeros(std::uint64_t v, std::size_t width) { return number(v, width, '0', false); }
    TextWriter& dec(std::uint64_t v) { return number(v, 0, ' ', false); }
    // v / 10^decimals with exactly `decimals` digits after the point.
    TextWriter& fixed(std::uint64_t v, unsigned decimals);
    // Two upper-case hex digits a byte, single blanks between bytes, a line feed every
    // bytes_per_line bytes.
    TextWriter& hex_dump(const std::uint8_t* data, std::size_t size, std::size_t bytes_per_line);
    // Blanks until `width` bytes stand after the position returned by mark().
    std::size_t mark() const { return len_; }
    TextWriter& pad_from(std::size_t mark, std::size_t width) {
        const std::size_t used = len_ - mark;
        if (used < width) fill(' ', width - used);
        return *this;
    }
    std::string take() {
        out_.resize(len_);
        len_ = 0;
        return std::move(out_);
    }

private:
    // Space for n more bytes at the end of the text.
    char* room(std::size_t n) {
        if (len_ + n > out_.size()) out_.resize(2 * (len_ + n));
        return out_.data() + len_;
    }
    void fill(char c, std::size_t n) {
        std::memset(room(n), c, n);
        len_ += n;
    }
    TextWriter& number(std::uint64_t v, std::size_t width, char pad, bool left_aligned) {
        char digits[20];
        char* d = digits + sizeof digits;
        do {
            *--d = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        const auto n = static_cast<std::size_t>(digits + sizeof digits - d);
        const std::size_t blanks = n < width ? width - n : 0;
        char* p = room(n + blanks);
        if (!left_aligned) p = std::fill_n(p, blanks, pad);
        p = std::copy_n(d, n, p);
        if (left_aligned) std::fill_n(p, blanks, pad);
        len_ += n + blanks;
        return *this;
    }

    std::string out_;
    std::size_t len_ = 0;
};

inline TextWriter& TextWriter::fixed(std::uint64_t v, unsigned decimals) {
    std::uint64_t scale = 1;
    for (unsigned i = 0; i < decimals; ++i) scale *= 10;
    dec(v / scale) << '.';
    return zeros(v % scale, decimals);
}

inline TextWriter& TextWriter::hex_dump(const std::uint8_t* data, std::size_t size,
                                        std::size_t bytes_per_line) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    if (size == 0) return *this;
    if (bytes_per_line == 0) bytes_per_line = 16;
    char* p = room(size * 3);  // the blank after the last byte is written, then taken back
    for (std::size_t line = 0; line < size; line += bytes_per_line) {
        if (line > 0) *p++ = '\n';
        const std::size_t end = std::min(size, line + bytes_per_line);
        for (std::size_t i = line; i < end; ++i) {
            *p++ = DIGITS[data[i] >> 4];
            *p++ = DIGITS[data[i] & 0x0F];
            *p++ = ' ';
        }
        --p;  // no blank after the last byte of a line
    }
    len_ += size * 3 - 1;
    return *this;
}

}  // namespace talvori
