/*
 * Designs the receive low-pass taps, can convolve them with the inverse of a de-emphasis filter,
 * and runs them as a streaming FIR. The filter's line_ carries the last taps - 1 inputs from one
 * block to the next, so splitting the input into blocks does not change the output.
 */
#include "fir_filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvori {

std::vector<float> lowpass_taps(double sample_rate, double baud, double cutoff_baud,
                                double span_bits) {
    // half is half the filter length in samples, e.g. 48000 Hz, 9600 baud, 8 bits: 8 * 5 / 2 = 20,
    // giving 41 taps; at least 1, so at least 3 taps.
    const int half = std::max(1, static_cast<int>(std::lround(span_bits * sample_rate / baud / 2)));
    // E.g. cutoff 0.6 at 9600 baud and 48000 Hz gives 0.6 * 9600 / 48000 = 0.12 cycles per sample.
    const double fc = cutoff_baud * baud / sample_rate;  // cycles per sample
    std::vector<double> h;
    double sum = 0;
    for (int n = -half; n <= half; ++n) {
        const double sinc =
            n == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
        // Blackman window over n from -half to half, reaching zero at +-(half + 1), just outside
        // the taps.
        const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * n / (half + 1)) +
                         0.08 * std::cos(2 * std::numbers::pi * n / (half + 1));
        h.push_back(sinc * w);
        sum += sinc * w;
    }
    std::vector<float> taps;
    // Dividing by the sum of the taps makes the gain at 0 Hz exactly 1.
    for (const double v : h) taps.push_back(static_cast<float>(v / sum));
    return taps;
}

std::vector<float> undo_deemphasis(const std::vector<float>& taps, double sample_rate,
                                   double tau_us) {
    // The low-pass y[n] = y[n-1] + a (x[n] - y[n-1]) is undone by x[n] = (y[n] - (1-a) y[n-1]) / a.
    const double a = 1 - std::exp(-1 / (tau_us * 1e-6 * sample_rate));
    // Convolving with the two-tap inverse [1/a, -(1-a)/a] adds one tap; its gain at 0 Hz is (1 -
    // (1-a)) / a = 1, so the low-pass keeps gain 1 at 0 Hz.
    std::vector<float> out(taps.size() + 1, 0.0f);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        out[i] += static_cast<float>(taps[i] / a);
        out[i + 1] -= static_cast<float>(taps[i] * (1 - a) / a);
    }
    return out;
}

FirFilter::FirFilter(std::vector<float> taps)
    : taps_(taps.rbegin(), taps.rend()), line_(taps_.size() - 1 + MAX_BLOCK, 0.0f) {}

void FirFilter::process(std::span<const float> in, std::span<float> out) {
    const std::size_t keep = taps_.size() - 1;
    const std::size_t n = in.size();
    // The new block goes after the history; in.size() must not exceed MAX_BLOCK or it overruns
    // line_.
    std::copy(in.begin(), in.end(), line_.begin() + std::ptrdiff_t(keep));
    std::fill(out.begin(), out.end(), 0.0f);
    const float* line = line_.data();
    float* y = out.data();
    // Four taps a pass: a quarter of the loads and stores of the output.
    std::size_t k = 0;
    for (; k + 4 <= taps_.size(); k += 4) {
        const float t0 = taps_[k], t1 = taps_[k + 1], t2 = taps_[k + 2], t3 = taps_[k + 3];
        const float* x = line + k;
        for (std::size_t i = 0; i < n; ++i) {
            // Output i sums taps_[k] * line[i + k]; with the taps reversed, the newest input
            // line[i + keep] meets the first of the given taps.
            y[i] += t0 * x[i] + t1 * x[i + 1] + t2 * x[i + 2] + t3 * x[i + 3];
        }
    }
    for (; k < taps_.size(); ++k) {
        const float t = taps_[k];
        for (std::size_t i = 0; i < n; ++i) y[i] += t * line[i + k];
    }
    // The last keep inputs move to the front as history for the next block; the source lies after
    // the destination, so std::copy's forward order is correct.
    std::copy(line_.begin() + std::ptrdiff_t(n), line_.begin() + std::ptrdiff_t(n + keep),
              line_.begin());
}

}  // namespace talvori
