#pragma once
// Symbol timing and levels of the filtered baseband.
//
// Clock: a phase accumulator advances baud / sample rate per sample, and a symbol is sampled
// each time it wraps, by cubic (4-point Lagrange) interpolation between the two samples around
// that instant, so one sample later. Linear interpolation loses too much at 44.1 kHz (4.6
// samples per bit): the band reaches 7.2 kHz, and halfway between two samples a 7 kHz tone
// comes out 13 % too small. The signal crosses its centre
// half-way between two symbols, so each crossing pulls the phase towards 0.5 there
// (CLOCK_PHASE_GAIN of the error) and the rate towards the transmitter's (CLOCK_RATE_GAIN): a
// second-order loop that follows a clock a few tenths of a percent off and holds its phase
// through a frame, since a frame's scrambled bits cross often.
//
// Levels: the mean of the symbols decided 1 and of those decided 0, each followed with weight
// LEVEL_GAIN per symbol (decision-directed). Their midpoint is the DC to take away, half their
// distance the gain to divide by (automatic gain control), so a symbol's soft value is near +1
// or -1 whatever the audio level and DC offset.
#include <cstdint>
#include <span>
#include <vector>

#include "hdlc_receiver.hpp"

namespace talvori {

class SymbolClock {
  public:
    SymbolClock(double sample_rate, double baud);

    // Takes the next filtered samples, the first of them input sample first, and appends the
    // symbols that fell due to symbols.
    void process(std::span<const float> filtered, std::int64_t first,
                 std::vector<ChannelBit>& symbols);

  private:
    float decide(float value);

    double step_;      // nominal phase advance per sample
    double rate_ = 0;  // correction of the advance, learned from the crossings
    double phase_ = 0;
    float previous_ = 0;
    float history_[2] = {0, 0};  // the two samples before previous_, the latest first
    double pending_ = -1;        // a symbol due this far (in samples) after history_[0], or -1
    double pending_position_ = 0;
    float high_ = 0;  // mean of the symbols decided 1
    float low_ = 0;   // mean of the symbols decided 0
};

}  // namespace talvori
