/*
 * Applies the impairments in place in a fixed order: noise first, then de-emphasis, which filters
 * the noise along with the signal, then polarity, gain and offset.
 */
#include "channel_impairments.hpp"

#include <cmath>
#include <random>

#include "g3ruh_modulator.hpp"

namespace talvori::tools {

void impair(std::vector<float>& samples, double sample_rate, const Impairments& im) {
    if (std::isfinite(im.ebn0_db)) {
        const double eb = G3RUH_PULSE_ENERGY * G3RUH_AMPLITUDE * G3RUH_AMPLITUDE / G3RUH_BAUD;
        // Eb divided by the Eb/N0 ratio; for example, 10 dB divides Eb by 10.
        const double n0 = eb / std::pow(10.0, im.ebn0_db / 10);
        std::mt19937 rng(im.seed);
        std::normal_distribution<double> noise(0.0, std::sqrt(n0 * sample_rate / 2));
        for (float& s : samples) s = static_cast<float>(s + noise(rng));
    }
    if (im.deemphasis_us > 0) {
        // One-pole coefficient: 75 us at 48000 Hz is 3.6 samples, so a = 1 - e^(-1/3.6) ≈ 0.24.
        const double a = 1 - std::exp(-1 / (im.deemphasis_us * 1e-6 * sample_rate));
        double y = 0;
        for (float& s : samples) s = static_cast<float>(y += a * (s - y));
    }
    const double gain = im.inverted ? -im.gain : im.gain;
    for (float& s : samples) s = static_cast<float>(s * gain + im.dc_offset);
}

}  // namespace talvori::tools
