#pragma once
// 9600 bps G3RUH modulation of AX.25 frames, the signal of the satellite's downlink, as baseband
// samples for a sound modem's 9600 bps demodulator. Per frame: HDLC flags (7E) for a preamble,
// the frame with its CRC-16/X.25 (low byte first), bytes sent least significant bit first with
// a 0 stuffed after five 1s, a few closing flags; then NRZI (0 = change of level), the
// self-synchronising scrambler x^17 + x^12 + 1, and raised-cosine pulses.
#include <cstdint>
#include <vector>

#include "bytes.hpp"
#include "crc16.hpp"

namespace talvori {

inline constexpr int G3RUH_SAMPLE_RATE = 48000;
inline constexpr int G3RUH_BAUD = 9600;

// The HDLC bit stream of one transmission: preamble flags, the stuffed frame and its FCS,
// closing flags.
std::vector<std::uint8_t> hdlc_bits(ByteView frame);

// Pulses of this height (full scale 1); the power of a random bit stream is
// G3RUH_PULSE_ENERGY times its square.
inline constexpr double G3RUH_AMPLITUDE = 12000.0 / 32768.0;
// Energy of a raised-cosine pulse of height 1 and roll-off 0.5, in bit periods: 1 - 0.5 / 4.
inline constexpr double G3RUH_PULSE_ENERGY = 0.875;

struct G3ruhTransmitter {
    double sample_rate = G3RUH_SAMPLE_RATE;
    double clock_offset = 0;  // relative error of the bit clock: 0.003 sends 0.3 % fast
};

// The channel bits of a bit stream after NRZI and scrambling, as +1 / -1 levels.
std::vector<double> g3ruh_levels(const std::vector<std::uint8_t>& bits);

// Mono samples (full scale 1): every frame as its own transmission, each followed by a short
// silence. The frames come without FCS; it is added here. last_bits, when given, receives the
// sample (fractional) at which each frame's last FCS bit is centred.
std::vector<float> modulate_g3ruh(const std::vector<Bytes>& frames, const G3ruhTransmitter& tx,
                                  std::vector<double>* last_bits = nullptr);

// The same as signed 16-bit samples at G3RUH_SAMPLE_RATE.
std::vector<std::int16_t> modulate_g3ruh(const std::vector<Bytes>& frames);

}  // namespace talvori
