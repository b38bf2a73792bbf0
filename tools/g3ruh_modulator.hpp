#pragma once
// 9600 bps G3RUH modulation of AX.25 frames, the signal of the satellite's downlink, as baseband
// samples for a sound modem's 9600 bps demodulator. Per frame: HDLC flags (7E) for a preamble,
// the frame with its CRC-16/X.25 (low byte first), bytes sent least significant bit first with
// a 0 stuffed after five 1s, a few closing flags; then NRZI (0 = change of level), the
// self-synchronising scrambler x^17 + x^12 + 1, and raised-cosine pulses.
#include <cstdint>
#include <vector>

#include "bytes.hpp"

namespace talvori {

inline constexpr int G3RUH_SAMPLE_RATE = 48000;
inline constexpr int G3RUH_BAUD = 9600;

// CRC-16/X.25 (reflected 0x1021, initial FFFF, final XOR FFFF): the AX.25 frame check sequence.
std::uint16_t crc16_x25(ByteView data);

// The HDLC bit stream of one transmission: preamble flags, the stuffed frame and its FCS,
// closing flags.
std::vector<std::uint8_t> hdlc_bits(ByteView frame);

// Signed 16-bit mono samples at G3RUH_SAMPLE_RATE: every frame as its own transmission, each
// followed by a short silence. The frames come without FCS; it is added here.
std::vector<std::int16_t> modulate_g3ruh(const std::vector<Bytes>& frames);

}  // namespace talvori
