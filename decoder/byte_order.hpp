#pragma once
// Multi-byte integers in byte strings, the byte order in each name: big-endian (_be), most
// significant byte first, or little-endian (_le). The reader takes the bytes from `at` on; the
// caller makes sure they are there.
#include <cstddef>
#include <cstdint>

#include "bytes.hpp"

namespace talvori {

inline std::uint16_t read_u16_be(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
inline std::uint32_t read_u32_be(ByteView b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}
inline std::uint64_t read_u64_be(ByteView b, std::size_t at) {
    return std::uint64_t{read_u32_be(b, at)} << 32 | read_u32_be(b, at + 4);
}
inline std::uint16_t read_u16_le(ByteView b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
inline std::uint32_t read_u32_le(ByteView b, std::size_t at) {
    return b[at] | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

}  // namespace talvori
