#include "g3ruh_modulator.hpp"

#include <cmath>
#include <numbers>

namespace talvori {
namespace {

constexpr int SAMPLES_PER_BIT = G3RUH_SAMPLE_RATE / G3RUH_BAUD;
static_assert(G3RUH_SAMPLE_RATE % G3RUH_BAUD == 0);
constexpr std::uint8_t HDLC_FLAG = 0x7E;
constexpr int PREAMBLE_FLAGS = G3RUH_BAUD / 20 / 8;  // about 50 ms
constexpr int CLOSING_FLAGS = 4;
constexpr int SILENCE_SAMPLES = G3RUH_SAMPLE_RATE / 20;
constexpr double ROLL_OFF = 0.5;
constexpr int PULSE_SPAN_BITS = 4;  // each side of the pulse's centre
constexpr double AMPLITUDE = 12000.0;

void push_byte_lsb_first(std::vector<std::uint8_t>& bits, std::uint8_t byte) {
    for (int i = 0; i < 8; ++i) bits.push_back((byte >> i) & 1);
}

// Raised-cosine pulse at t bit periods from its centre: 1 at 0, 0 at every other whole bit.
double raised_cosine(double t) {
    if (t == 0.0) return 1.0;
    const double edge = 2.0 * ROLL_OFF * t;
    if (std::abs(std::abs(edge) - 1.0) < 1e-9) {
        return std::numbers::pi / 4.0 * std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    }
    const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    return sinc * std::cos(std::numbers::pi * ROLL_OFF * t) / (1.0 - edge * edge);
}

// NRZI then scrambling: y[n] = x[n] ^ y[n-12] ^ y[n-17], as +1 / -1 levels.
std::vector<double> channel_levels(const std::vector<std::uint8_t>& bits) {
    std::vector<double> levels;
    levels.reserve(bits.size());
    std::uint8_t nrzi = 0;
    std::uint32_t lfsr = 0;  // bit 0 holds the latest output
    for (const std::uint8_t bit : bits) {
        if (bit == 0) nrzi ^= 1;
        const std::uint32_t out = (nrzi ^ (lfsr >> 11) ^ (lfsr >> 16)) & 1;
        lfsr = (lfsr << 1) | out;
        levels.push_back(out != 0 ? 1.0 : -1.0);
    }
    return levels;
}

void shape(const std::vector<double>& levels, std::vector<std::int16_t>& out) {
    const std::size_t first = out.size();
    const std::size_t n = (levels.size() + 2 * PULSE_SPAN_BITS) * SAMPLES_PER_BIT;
    std::vector<double> acc(n, 0.0);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const long centre = static_cast<long>((k + PULSE_SPAN_BITS) * SAMPLES_PER_BIT);
        for (long s = -PULSE_SPAN_BITS * SAMPLES_PER_BIT; s <= PULSE_SPAN_BITS * SAMPLES_PER_BIT;
             ++s) {
            acc[static_cast<std::size_t>(centre + s)] +=
                levels[k] * raised_cosine(static_cast<double>(s) / SAMPLES_PER_BIT);
        }
    }
    out.resize(first + n);
    for (std::size_t i = 0; i < n; ++i) {
        out[first + i] = static_cast<std::int16_t>(std::lround(acc[i] * AMPLITUDE));
    }
}

}  // namespace

std::uint16_t crc16_x25(ByteView data) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t byte : data) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    return static_cast<std::uint16_t>(~crc);
}

std::vector<std::uint8_t> hdlc_bits(ByteView frame) {
    std::vector<std::uint8_t> bits;
    for (int i = 0; i < PREAMBLE_FLAGS; ++i) push_byte_lsb_first(bits, HDLC_FLAG);
    const std::uint16_t fcs = crc16_x25(frame);
    Bytes body(frame.begin(), frame.end());
    body.push_back(static_cast<std::uint8_t>(fcs & 0xFF));
    body.push_back(static_cast<std::uint8_t>(fcs >> 8));
    int ones = 0;
    for (const std::uint8_t byte : body) {
        for (int i = 0; i < 8; ++i) {
            const std::uint8_t bit = (byte >> i) & 1;
            bits.push_back(bit);
            ones = bit != 0 ? ones + 1 : 0;
            if (ones == 5) {  // bit stuffing keeps the flag pattern out of the frame
                bits.push_back(0);
                ones = 0;
            }
        }
    }
    for (int i = 0; i < CLOSING_FLAGS; ++i) push_byte_lsb_first(bits, HDLC_FLAG);
    return bits;
}

std::vector<std::int16_t> modulate_g3ruh(const std::vector<Bytes>& frames) {
    std::vector<std::int16_t> samples(SILENCE_SAMPLES, 0);
    for (const Bytes& frame : frames) {
        shape(channel_levels(hdlc_bits(frame)), samples);
        samples.resize(samples.size() + SILENCE_SAMPLES, 0);
    }
    return samples;
}

}  // namespace talvori
