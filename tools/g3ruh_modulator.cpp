/*
 * Turns AX.25 frames into G3RUH baseband samples. hdlc_bits wraps each frame in flags, FCS and
 * stuffing, g3ruh_levels applies NRZI and the scrambler, shape sums raised-cosine pulses into the
 * output, and modulate_g3ruh strings transmissions together with silence between them. The 16-bit
 * overload runs the float version with default transmitter settings and rounds the result.
 */
#include "g3ruh_modulator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvori {
namespace {

constexpr std::uint8_t HDLC_FLAG = 0x7E;
// 9600 / 20 / 8 gives 60 flags, which is 480 bits or 50 ms at 9600 bps.
constexpr int PREAMBLE_FLAGS = G3RUH_BAUD / 20 / 8;  // about 50 ms
constexpr int CLOSING_FLAGS = 4;
constexpr double SILENCE_SECONDS = 0.05;
constexpr double ROLL_OFF = 0.5;
constexpr int PULSE_SPAN_BITS = 4;  // each side of the pulse's centre

void push_byte_lsb_first(std::vector<std::uint8_t>& bits, std::uint8_t byte) {
    for (int i = 0; i < 8; ++i) bits.push_back((byte >> i) & 1);
}

// Raised-cosine pulse at t bit periods from its centre: 1 at 0, 0 at every other whole bit.
double raised_cosine(double t) {
    if (t == 0.0) return 1.0;
    const double edge = 2.0 * ROLL_OFF * t;
    // At |t| = 1/(2 * ROLL_OFF), here one bit, the general formula is 0/0, so this branch uses its
    // limit.
    if (std::abs(std::abs(edge) - 1.0) < 1e-9) {
        return std::numbers::pi / 4.0 * std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    }
    const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    return sinc * std::cos(std::numbers::pi * ROLL_OFF * t) / (1.0 - edge * edge);
}

}  // namespace

// NRZI then scrambling: y[n] = x[n] ^ y[n-12] ^ y[n-17], as +1 / -1 levels.
std::vector<double> g3ruh_levels(const std::vector<std::uint8_t>& bits) {
    std::vector<double> levels;
    levels.reserve(bits.size());
    std::uint8_t nrzi = 0;
    std::uint32_t lfsr = 0;  // bit 0 holds the latest output
    for (const std::uint8_t bit : bits) {
        if (bit == 0) nrzi ^= 1;
        // Bit 0 holds the previous output before the shift, so >> 11 and >> 16 pick the outputs 12
        // and 17 bits back.
        const std::uint32_t out = (nrzi ^ (lfsr >> 11) ^ (lfsr >> 16)) & 1;
        lfsr = (lfsr << 1) | out;
        levels.push_back(out != 0 ? 1.0 : -1.0);
    }
    return levels;
}

namespace {

// Raised-cosine pulses, one per level, appended to out; the bit clock runs at bit_samples
// samples per bit (not a whole number in general).
void shape(const std::vector<double>& levels, double bit_samples, std::vector<float>& out) {
    const std::size_t first = out.size();
    const double span = PULSE_SPAN_BITS * bit_samples;
    const auto n =
        static_cast<std::size_t>(std::ceil((levels.size() + 2 * PULSE_SPAN_BITS) * bit_samples));
    out.resize(first + n, 0.0f);
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double centre = (static_cast<double>(k) + PULSE_SPAN_BITS) * bit_samples;
        const auto from = static_cast<std::size_t>(std::ceil(centre - span));
        // from is never negative because centre is at least span, and to is clamped to the last
        // sample allotted.
        const auto to = std::min(n - 1, static_cast<std::size_t>(std::floor(centre + span)));
        for (std::size_t i = from; i <= to; ++i) {
            const double t = (static_cast<double>(i) - centre) / bit_samples;
            // Overlapping pulses are summed; each is 0 at other whole bits, so at a bit centre the
            // sum is that level times the amplitude.
            out[first + i] += static_cast<float>(levels[k] * G3RUH_AMPLITUDE * raised_cosine(t));
        }
    }
}

}  // namespace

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
            // Counts consecutive 1s in the frame and FCS only; the flags are added outside this
            // loop, so they are never stuffed.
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

std::vector<float> modulate_g3ruh(const std::vector<Bytes>& frames, const G3ruhTransmitter& tx,
                                  std::vector<double>* last_bits) {
    const auto silence = static_cast<std::size_t>(std::lround(SILENCE_SECONDS * tx.sample_rate));
    // A positive offset shortens the bit: 0.003 at 48000 Hz gives 48000 / 9628.8 ≈ 4.985 samples
    // per bit.
    const double bit_samples = tx.sample_rate / (G3RUH_BAUD * (1 + tx.clock_offset));
    std::vector<float> samples(silence, 0.0f);
    for (const Bytes& frame : frames) {
        const std::vector<std::uint8_t> bits = hdlc_bits(frame);
        if (last_bits != nullptr) {
            // The closing flags are the last CLOSING_FLAGS * 8 bits, so this is the bit just
            // before them. Its centre lies PULSE_SPAN_BITS periods past the start of the block
            // that shape appends.
            const double last = static_cast<double>(bits.size() - CLOSING_FLAGS * 8 - 1);
            last_bits->push_back(static_cast<double>(samples.size()) +
                                 (last + PULSE_SPAN_BITS) * bit_samples);
        }
        shape(g3ruh_levels(bits), bit_samples, samples);
        // Silence follows every frame, so the output also ends with one.
        samples.resize(samples.size() + silence, 0.0f);
    }
    return samples;
}

std::vector<std::int16_t> modulate_g3ruh(const std::vector<Bytes>& frames) {
    const std::vector<float> samples = modulate_g3ruh(frames, G3ruhTransmitter{});
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32768.0f));
    }
    return out;
}

}  // namespace talvori
