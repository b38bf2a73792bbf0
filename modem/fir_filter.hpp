#pragma once
// The receive filter: a low-pass FIR that keeps the 9600 bps baseband and takes away the noise
// above it, and its streaming form.
#include <span>
#include <vector>

namespace talvori {

// A windowed-sinc low-pass (Blackman window) with its cut-off at cutoff_baud times the baud
// rate and span_bits bit periods long, its gain 1 at 0 Hz.
std::vector<float> lowpass_taps(double sample_rate, double baud, double cutoff_baud,
                                double span_bits);

// taps followed by the inverse of a first-order de-emphasis low-pass of time constant tau_us:
// the high frequencies a receiver's FM de-emphasis took away, given back.
std::vector<float> undo_deemphasis(const std::vector<float>& taps, double sample_rate,
                                   double tau_us);

// A block at a time: each output is the dot product of the taps with the latest inputs, taken
// for a whole block tap by tap, so the compiler vectorises over the block.
class FirFilter {
  public:
    explicit FirFilter(std::vector<float> taps);
    // Filters in into out (the same size, at most MAX_BLOCK).
    void process(std::span<const float> in, std::span<float> out);
    // Samples between an input and the output it weighs most: (length - 1) / 2.
    double delay() const { return (static_cast<double>(taps_.size()) - 1) / 2; }

    static constexpr std::size_t MAX_BLOCK = 1024;

  private:
    std::vector<float> taps_;  // reversed, so the oldest sample meets the first
    std::vector<float> line_;  // the last taps - 1 inputs, then the block
};

}  // namespace talvori
