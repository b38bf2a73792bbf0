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

class FirFilter {
  public:
    explicit FirFilter(std::vector<float> taps);
    float process(float x) {
        history_[next_] = x;
        history_[next_ + taps_.size()] = x;
        next_ = next_ + 1 == taps_.size() ? 0 : next_ + 1;
        return dot(&history_[next_]);
    }
    // Samples between an input and the output it weighs most: (length - 1) / 2.
    double delay() const { return (static_cast<double>(taps_.size()) - 1) / 2; }

  private:
    float dot(const float* x) const;
    std::vector<float> taps_;     // reversed, so the oldest sample meets the first
    std::vector<float> history_;  // the last samples, twice over, so a window is contiguous
    std::size_t next_ = 0;
};

}  // namespace talvori
