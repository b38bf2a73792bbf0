#pragma once
// Where two byte values stand in a block of up to 64 bytes, as a bit mask (bit i: byte i holds
// one of them), so a single pass over a recording finds both its frame delimiters and the places
// a signature may start. SSE2 compares 16 bytes at a time; other machines, and the last short
// block, go byte by byte.
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvori {

inline constexpr std::size_t SCAN_BLOCK = 64;

inline std::uint64_t scan_block_bytewise(const std::uint8_t* p, std::size_t size, std::uint8_t a,
                                         std::uint8_t b) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < size; ++i) mask |= std::uint64_t{p[i] == a || p[i] == b} << i;
    return mask;
}

// The positions of a and b in the size (at most 64) bytes at p.
inline std::uint64_t scan_block(const std::uint8_t* p, std::size_t size, std::uint8_t a,
                                std::uint8_t b) {
#if defined(__SSE2__)
    if (size == SCAN_BLOCK) {
        const __m128i va = _mm_set1_epi8(static_cast<char>(a));
        const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
        std::uint64_t mask = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb));
            mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hit))} << (16 * i);
        }
        return mask;
    }
#endif
    return scan_block_bytewise(p, size, a, b);
}

}  // namespace talvori
