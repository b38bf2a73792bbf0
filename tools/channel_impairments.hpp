#pragma once
// What a receiver and a sound card do to a clean 9600 bps signal, in the order they do it:
// white Gaussian noise at a given Eb/N0 (from the radio channel), a de-emphasis low-pass (the
// receiver's FM audio path, a first-order 75 us network when not flat), inverted polarity (a
// receiver whose discriminator slopes the other way), a gain far from full scale and a DC offset
// (the sound card). Quantising to 16 bits (with clipping) is left to whoever writes the file.
#include <cstdint>
#include <limits>
#include <vector>

namespace talvori::tools {

struct Impairments {
    double ebn0_db = std::numeric_limits<double>::infinity();  // infinity: no noise
    double deemphasis_us = 0;  // time constant of the low-pass, 0 = none
    bool inverted = false;
    double gain = 1;
    double dc_offset = 0;  // full scale 1
    std::uint32_t seed = 1;
};

// Applies the impairments to samples made by modulate_g3ruh at sample_rate. The noise power
// follows from the modulator's pulse: Eb = G3RUH_PULSE_ENERGY * G3RUH_AMPLITUDE^2 bit periods,
// and white noise of variance s^2 per sample has N0 = 2 s^2 / sample_rate.
void impair(std::vector<float>& samples, double sample_rate, const Impairments& impairments);

}  // namespace talvori::tools
