#pragma once
// Frames out of candidate channel bits: as sliced, and else by flipping the least reliable bits
// (the bounded bit-fix). A channel bit's reliability is how far its soft value lies from the
// decision level 0. The fix tries flips of one and two (max_flips) of the FIX_WEAKEST weakest
// bits, the likeliest patterns (smallest sum of reliabilities) first, max_tries of them at most
// and none whose reliabilities add up to more than max_cost. A frame so fixed must meet
// plausible_fixed_ax25 (see ax25_check.hpp).
//
// Each pattern tried is one more chance in 65,536 that a damaged frame passes its FCS with wrong
// bytes in its information field (an FCS collision), which no rule on the frame's form can see:
// a frame with more errors than the fix mends takes its tries and gives, about once in 1,200 such
// frames, a false frame. Such frames are the many at low Eb/N0 and few above it, so a candidate
// whose Eb/N0 estimate (soft_ebn0_db) is under min_ebn0_db is fixed only into a frame whose
// information is text (text_information), which a collision's bursts of random bytes break;
// binary frames, such as the satellite's beacons, are fixed above it only. See docs/modem.md
// for the measurements.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "bytes.hpp"
#include "hdlc_receiver.hpp"

namespace talvori {

inline constexpr std::size_t FIX_WEAKEST = 12;

struct FixLimits {
    int max_flips = 2;
    int max_tries = 100;
    float max_cost = 0.4f;
    double min_ebn0_db = 7;  // below it, fixed frames must carry text
};

class FrameFixer {
  public:
    explicit FrameFixer(FixLimits limits = {});

    // The frame (with its FCS) sliced at level, if it passes the FCS and plausible_ax25.
    bool decode(std::span<const ChannelBit> candidate, float level, Bytes& out);
    // The frame sliced at 0 after flipping up to max_flips bits; the number of bits flipped,
    // or 0 when no pattern within the limits gives a plausible UI frame (with text below
    // min_ebn0_db).
    int fix(std::span<const ChannelBit> candidate, Bytes& out);

  private:
    struct Pattern {
        std::array<std::uint8_t, 3> rank{};  // indices into the weakest bits, weakest first
        std::uint8_t size = 0;
        float cost = 0;
    };
    FixLimits limits_;
    std::vector<Pattern> patterns_;  // every pattern of up to max_flips of the weakest bits
    std::vector<std::uint8_t> hard_;
    std::vector<std::size_t> weakest_;
};

}  // namespace talvori
