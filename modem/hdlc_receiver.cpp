/*
 * Turns sliced symbols into candidate frames and checks them. HdlcReceiver descrambles and
 * NRZI-decodes each hard bit only to spot flags and aborts, and keeps the raw ChannelBits since
 * the opening flag. decode_channel_bits later redoes that decoding from those bits to unstuff,
 * assemble and FCS-check the bytes. The candidate's first CHANNEL_HISTORY bits give the decoder
 * the state the receiver had.
 */
#include "hdlc_receiver.hpp"

#include <algorithm>
#include <cmath>

#include "crc16.hpp"

namespace talvori {
namespace {

constexpr std::uint8_t HDLC_FLAG = 0x7E;
constexpr std::size_t FLAG_BITS = 8;
constexpr std::size_t MIN_BODY_BITS = MIN_FRAME_BYTES * 8;
// Kept while no frame is open: history and a flag, and slack so the copy is rare.
constexpr std::size_t IDLE_KEEP = CHANNEL_HISTORY + FLAG_BITS;
constexpr std::size_t IDLE_LIMIT = 256;

std::uint8_t descramble(std::span<const std::uint8_t> c, std::size_t n) {
    return c[n] ^ c[n - 12] ^ c[n - 17];
}

}  // namespace

double soft_ebn0_db(std::span<const ChannelBit> bits) {
    constexpr double MAX_DB = 60;
    if (bits.empty()) return 0;
    double sum = 0;
    for (const ChannelBit& b : bits) sum += std::abs(b.soft);
    const double mean = sum / static_cast<double>(bits.size());
    double spread = 0;
    for (const ChannelBit& b : bits)
        spread += (std::abs(b.soft) - mean) * (std::abs(b.soft) - mean);
    spread /= static_cast<double>(bits.size());
    if (spread <= 0) return MAX_DB;
    return std::min(MAX_DB, 10 * std::log10(mean * mean / (2 * spread)));
}

bool decode_channel_bits(std::span<const std::uint8_t> bits, Bytes& out) {
    out.clear();
    if (bits.size() < CHANNEL_HISTORY) return false;
    // Seeds the NRZI decoder with the descrambled bit just before the first data bit, at 17, the
    // first index whose taps all exist.
    std::uint8_t previous = descramble(bits, CHANNEL_HISTORY - 1);
    std::uint8_t byte = 0;
    int filled = 0;
    int ones = 0;
    for (std::size_t n = CHANNEL_HISTORY; n < bits.size(); ++n) {
        const std::uint8_t d = descramble(bits, n);
        const std::uint8_t bit = d == previous ? 1 : 0;
        previous = d;
        // After five 1s the next bit is stuffing: a 0 is dropped without counting, and a 1 would
        // make six 1s.
        if (ones == 5) {
            if (bit) return false;  // a flag or an abort inside the frame
            ones = 0;               // the stuffed 0
            continue;
        }
        ones = bit ? ones + 1 : 0;
        byte |= static_cast<std::uint8_t>(bit << filled);
        if (++filled == 8) {
            if (out.size() == MAX_FRAME_BYTES) return false;
            out.push_back(byte);
            byte = 0;
            filled = 0;
        }
    }
    return filled == 0 && out.size() >= MIN_FRAME_BYTES && fcs_matches(out);
}

HdlcReceiver::HdlcReceiver(float level) : level_(level) {
    // 3,867 bits is the most push holds, since the overlong check trims only once the size passes
    // 3,866, so the buffer never reallocates.
    bits_.reserve(CHANNEL_HISTORY + MAX_FRAME_CHANNEL_BITS + FLAG_BITS + 1);
}

bool HdlcReceiver::push(const ChannelBit& bit) {
    // The last candidate is dropped only now, so the span candidate() returned stays valid until
    // this push. Its last 18 bits, ending in the closing flag, become the next frame's history,
    // since open_ stays true and that flag also opens it.
    if (candidate_size_ != 0) {
        candidate_size_ = 0;
        keep_history();
    }
    const std::uint32_t c = bit.soft > level_ ? 1 : 0;
    // channel_ still holds the earlier bits, c[n-1] in bit 0, so shifts of 11 and 16 reach c[n-12]
    // and c[n-17].
    const std::uint8_t d = static_cast<std::uint8_t>((c ^ (channel_ >> 11) ^ (channel_ >> 16)) & 1);
    channel_ = (channel_ << 1) | c;
    const std::uint8_t data = d == last_descrambled_ ? 1 : 0;
    last_descrambled_ = d;
    pattern_ = static_cast<std::uint8_t>((pattern_ >> 1) | (data << 7));
    bits_.push_back(bit);

    if (pattern_ == HDLC_FLAG) {
        // Needs 18 history, 136 body and 8 flag bits; a flag after a shorter run only reopens.
        const bool closes = open_ && bits_.size() >= CHANNEL_HISTORY + MIN_BODY_BITS + FLAG_BITS;
        open_ = true;
        if (closes) {
            candidate_size_ = bits_.size() - FLAG_BITS;
            return true;
        }
        keep_history();
        return false;
    }
    if ((pattern_ & 0xFE) == 0xFE) open_ = false;  // seven 1s: abort
    if (open_ && bits_.size() > CHANNEL_HISTORY + MAX_FRAME_CHANNEL_BITS + FLAG_BITS) {
        open_ = false;
    }
    if (!open_ && bits_.size() > IDLE_LIMIT) {
        bits_.erase(bits_.begin(), bits_.end() - IDLE_KEEP);
    }
    return false;
}

void HdlcReceiver::keep_history() {
    if (bits_.size() > CHANNEL_HISTORY) bits_.erase(bits_.begin(), bits_.end() - CHANNEL_HISTORY);
}

}  // namespace talvori
