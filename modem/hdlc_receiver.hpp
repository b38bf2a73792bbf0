#pragma once
// The bit layer of 9600 bps G3RUH packet radio, receive side. On the channel, each bit c[n]
// is the scrambler's output: the transmitter's bit x[n] sent as c[n] = x[n] ^ c[n-12] ^ c[n-17]
// (x^17 + x^12 + 1, self-synchronising), so the receiver recovers x[n] from the last 17 channel
// bits alone. x is NRZI: 0 = a change of level, 1 = the same level as before. The data bits so
// found are HDLC: frames between flags 01111110, each byte least significant bit first, a 0
// stuffed after five 1s inside a frame, seven 1s an abort. The last two bytes of a frame are its
// FCS (CRC-16/X.25, low byte first).
#include <cstdint>
#include <span>
#include <vector>

#include "bytes.hpp"

namespace talvori {

// One symbol as the demodulator saw it: its soft value (the sampled signal, normalised so a
// clean 1 is near +1 and a clean 0 near -1), the filtered audio it was sampled from, and where
// it was sampled, in input samples.
struct ChannelBit {
    float soft = 0;
    double position = 0;
    float audio = 0;
};

// Eb/N0 in dB estimated from the spread of soft values: the mean m and the variance v of their
// magnitudes give m^2 / 2v, Eb/N0 for antipodal symbols after a matched filter (60 at most).
double soft_ebn0_db(std::span<const ChannelBit> bits);

// A candidate frame starts with this many channel bits from before its first data bit: the
// descrambler's 17 and the NRZI decoder's one.
inline constexpr std::size_t CHANNEL_HISTORY = 18;
// Shortest frame: two addresses, a control byte, the FCS.
inline constexpr std::size_t MIN_FRAME_BYTES = 17;
// Longest: an AX.25 frame of 256 information bytes with ten addresses, and room to spare.
inline constexpr std::size_t MAX_FRAME_BYTES = 400;
// With every sixth bit a stuffed 0 at most.
inline constexpr std::size_t MAX_FRAME_CHANNEL_BITS = MAX_FRAME_BYTES * 8 * 6 / 5;

// Descrambles, NRZI-decodes and unstuffs hard channel bits (0/1, CHANNEL_HISTORY of them first)
// into bytes. False when the bits are not whole bytes, hold a flag or abort, are too short or
// too long, or fail the FCS; out then holds what was read.
bool decode_channel_bits(std::span<const std::uint8_t> bits, Bytes& out);

// Splits a stream of channel bits, sliced at one level, into candidate frames: the channel
// bits between two flags, with their history. Its memory is bounded by MAX_FRAME_CHANNEL_BITS.
class HdlcReceiver {
  public:
    explicit HdlcReceiver(float level);

    // Takes the next symbol; true when it ended a flag that closes a candidate of at least
    // MIN_FRAME_BYTES, which candidate() then holds until the next push.
    bool push(const ChannelBit& bit);
    std::span<const ChannelBit> candidate() const {
        return std::span<const ChannelBit>(bits_).first(candidate_size_);
    }
    float level() const { return level_; }

  private:
    void keep_history();

    float level_;
    std::uint32_t channel_ = 0;  // the last channel bits, the latest in bit 0
    std::uint8_t last_descrambled_ = 0;
    std::uint8_t pattern_ = 0;  // the last 8 data bits, the latest in bit 7
    bool open_ = false;         // a flag opened a frame and no abort followed
    std::size_t candidate_size_ = 0;
    std::vector<ChannelBit> bits_;  // history, then the channel bits since the opening flag
};

}  // namespace talvori
