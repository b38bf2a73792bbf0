#pragma once
// CRC-16/X.25, the AX.25 frame check sequence: reflected polynomial 0x1021 (0x8408 bit-reversed),
// initial value FFFF, final XOR FFFF, sent low byte first after the frame.
#include <cstdint>

#include "bytes.hpp"

namespace talvori {

std::uint16_t crc16_x25(ByteView data);

// Whether the last two bytes of data are the FCS of the bytes before them.
bool fcs_matches(ByteView data_with_fcs);

}  // namespace talvori
