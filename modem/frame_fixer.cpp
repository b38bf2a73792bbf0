/*
 * Turns candidate soft channel bits into frames. decode slices at one level and needs
 * decode_channel_bits to succeed and plausible_ax25 to hold. fix slices at 0 and rejects bits that
 * cannot unstuff to whole bytes. It then ranks the FIX_WEAKEST least reliable frame bits and
 * orders the flip patterns built once in the constructor by their summed reliability. Each pattern
 * is tried in turn by flipping hard_ in place and flipping back, until one gives an acceptable UI
 * frame. hard_ and weakest_ are buffers reused from call to call.
 */
#include "frame_fixer.hpp"

#include <algorithm>
#include <cmath>

#include "ax25_check.hpp"

namespace talvori {
namespace {

// Whether a fix may succeed at all: the bits sliced as they are must unstuff to whole bytes,
// which a flipped bit seldom changes (it would have to make or break a run of five 1s).
bool frame_shaped(std::span<const std::uint8_t> hard) {
    // previous starts from the history bits, so the first frame bit has a level to compare
    // against.
    std::uint8_t previous = hard[CHANNEL_HISTORY - 1] ^ hard[CHANNEL_HISTORY - 13] ^ hard[0];
    std::size_t data_bits = 0;
    int ones = 0;
    for (std::size_t n = CHANNEL_HISTORY; n < hard.size(); ++n) {
        // Descrambles with taps 12 and 17, the G3RUH scrambler's polynomial.
        const std::uint8_t d = hard[n] ^ hard[n - 12] ^ hard[n - 17];
        // NRZI: an unchanged level is a 1, a change a 0.
        const int bit = d == previous ? 1 : 0;
        previous = d;
        // A 0 after five 1s is a stuffed bit and is not counted; a 1 there restarts the run count
        // at 1.
        if (ones == 5) {
            ones = 0;
            if (bit == 0) continue;
        }
        ones = bit ? ones + 1 : 0;
        ++data_bits;
    }
    // E.g. 136 counted bits (17 bytes) pass, 137 fail.
    return data_bits % 8 == 0;
}

}  // namespace

FrameFixer::FrameFixer(FixLimits limits) : limits_(limits) {
    // With k = 12 there are 12 single flips, 66 pairs and 220 triples; the default max_flips of 2
    // gives 78 patterns.
    const int k = static_cast<int>(FIX_WEAKEST);
    for (int a = 0; a < k; ++a) {
        patterns_.push_back({{std::uint8_t(a)}, 1});
        if (limits_.max_flips < 2) continue;
        for (int b = a + 1; b < k; ++b) {
            patterns_.push_back({{std::uint8_t(a), std::uint8_t(b)}, 2});
            if (limits_.max_flips < 3) continue;
            for (int c = b + 1; c < k; ++c) {
                patterns_.push_back({{std::uint8_t(a), std::uint8_t(b), std::uint8_t(c)}, 3});
            }
        }
    }
    hard_.reserve(CHANNEL_HISTORY + MAX_FRAME_CHANNEL_BITS);
}

bool FrameFixer::decode(std::span<const ChannelBit> candidate, float level, Bytes& out) {
    hard_.resize(candidate.size());
    for (std::size_t i = 0; i < candidate.size(); ++i) hard_[i] = candidate[i].soft > level;
    return decode_channel_bits(hard_, out) && plausible_ax25(ByteView(out).first(out.size() - 2));
}

int FrameFixer::fix(std::span<const ChannelBit> candidate, Bytes& out) {
    // There must be at least FIX_WEAKEST frame bits to rank.
    if (candidate.size() < CHANNEL_HISTORY + FIX_WEAKEST) return 0;
    hard_.resize(candidate.size());
    for (std::size_t i = 0; i < candidate.size(); ++i) hard_[i] = candidate[i].soft > 0;
    if (!frame_shaped(hard_)) return 0;

    // The weakest bits of the frame itself (the history lies in the opening flag).
    weakest_.resize(candidate.size() - CHANNEL_HISTORY);
    for (std::size_t i = 0; i < weakest_.size(); ++i) weakest_[i] = CHANNEL_HISTORY + i;
    const auto weaker = [&](std::size_t a, std::size_t b) {
        return std::abs(candidate[a].soft) < std::abs(candidate[b].soft);
    };
    // Only the first FIX_WEAKEST positions are put in order, weakest first, so rank 0 is the least
    // reliable bit.
    std::partial_sort(weakest_.begin(), weakest_.begin() + FIX_WEAKEST, weakest_.end(), weaker);
    for (Pattern& p : patterns_) {
        p.cost = 0;
        // A pattern's cost is the summed distance from 0 of the bits it flips: the smaller, the
        // likelier that those bits were wrong.
        for (int i = 0; i < p.size; ++i) p.cost += std::abs(candidate[weakest_[p.rank[i]]].soft);
    }
    std::sort(patterns_.begin(), patterns_.end(),
              [](const Pattern& a, const Pattern& b) { return a.cost < b.cost; });
    const bool text_only = soft_ebn0_db(candidate.subspan(CHANNEL_HISTORY)) < limits_.min_ebn0_db;
    const auto acceptable = [&] {
        // The last two bytes are the FCS; acceptable runs only after decode_channel_bits
        // succeeded, so out holds them.
        const ByteView frame = ByteView(out).first(out.size() - 2);
        return plausible_fixed_ax25(frame) && (!text_only || text_information(frame));
    };

    // E.g. with the 78 default patterns and max_tries 100, all 78 may be tried.
    const std::size_t tries = std::min<std::size_t>(patterns_.size(), limits_.max_tries);
    for (std::size_t t = 0; t < tries; ++t) {
        const Pattern& p = patterns_[t];
        // The patterns are sorted by cost, so once one is over max_cost every later one is too.
        if (p.cost > limits_.max_cost) break;
        for (int i = 0; i < p.size; ++i) hard_[weakest_[p.rank[i]]] ^= 1;
        const bool ok = decode_channel_bits(hard_, out) && acceptable();
        // The flips are undone either way, so hard_ stays as sliced for the next pattern.
        for (int i = 0; i < p.size; ++i) hard_[weakest_[p.rank[i]]] ^= 1;
        if (ok) return p.size;
    }
    return 0;
}

}  // namespace talvori
