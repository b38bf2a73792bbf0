/*
 * Computes CRC-16/X.25 a byte at a time with a 256-entry table built at compile time, and checks a
 * frame's trailing FCS against it.
 */
#include "crc16.hpp"

#include <array>

namespace talvori {
namespace {

constexpr std::array<std::uint16_t, 256> make_table() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n) {
        std::uint16_t crc = static_cast<std::uint16_t>(n);
        // Each entry is one byte run through eight reflected shift-and-XOR steps, so the main loop
        // does one lookup per byte.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
        table[n] = crc;
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> TABLE = make_table();

}  // namespace

std::uint16_t crc16_x25(ByteView data) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : data) crc = (crc >> 8) ^ TABLE[(crc ^ byte) & 0xFF];
    // The final complement is the XOR with FFFF.
    return static_cast<std::uint16_t>(~crc);
}

bool fcs_matches(ByteView data_with_fcs) {
    if (data_with_fcs.size() < 2) return false;
    const std::size_t n = data_with_fcs.size() - 2;
    const std::uint16_t fcs = crc16_x25(data_with_fcs.first(n));
    // The FCS is stored low byte first, so byte n must be the low half and byte n + 1 the high
    // half.
    return data_with_fcs[n] == (fcs & 0xFF) && data_with_fcs[n + 1] == (fcs >> 8);
}

}  // namespace talvori
