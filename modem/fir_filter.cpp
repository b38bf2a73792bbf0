#include "fir_filter.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace talvori {

std::vector<float> lowpass_taps(double sample_rate, double baud, double cutoff_baud,
                                double span_bits) {
    const int half = std::max(1, static_cast<int>(std::lround(span_bits * sample_rate / baud / 2)));
    const double fc = cutoff_baud * baud / sample_rate;  // cycles per sample
    std::vector<double> h;
    double sum = 0;
    for (int n = -half; n <= half; ++n) {
        const double sinc = n == 0 ? 2 * fc
                                   : std::sin(2 * std::numbers::pi * fc * n) / (std::numbers::pi * n);
        const double w = 0.42 + 0.5 * std::cos(std::numbers::pi * n / (half + 1)) +
                         0.08 * std::cos(2 * std::numbers::pi * n / (half + 1));
        h.push_back(sinc * w);
        sum += sinc * w;
    }
    std::vector<float> taps;
    for (const double v : h) taps.push_back(static_cast<float>(v / sum));
    return taps;
}

FirFilter::FirFilter(std::vector<float> taps)
    : taps_(taps.rbegin(), taps.rend()), history_(2 * taps.size(), 0.0f) {}

float FirFilter::dot(const float* x) const {
    // Four running sums, so the compiler may keep them in one vector register.
    float s[4] = {0, 0, 0, 0};
    const std::size_t n = taps_.size();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        for (int j = 0; j < 4; ++j) s[j] += taps_[i + j] * x[i + j];
    }
    for (; i < n; ++i) s[0] += taps_[i] * x[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

}  // namespace talvori
