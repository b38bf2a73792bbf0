#include "fft.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace talvori {

Fft::Fft(std::size_t size) {
    if (size < 2 || (size & (size - 1)) != 0) {
        throw std::invalid_argument("FFT size must be a power of two");
    }
    twiddles_.resize(size / 2);
    for (std::size_t k = 0; k < size / 2; ++k) {
        const double angle = -2 * std::numbers::pi * double(k) / double(size);
        twiddles_[k] = {float(std::cos(angle)), float(std::sin(angle))};
    }
    reversed_.resize(size);
    int bits = 0;
    while ((std::size_t(1) << bits) < size) ++bits;
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed_[i] = r;
    }
}

void Fft::transform(std::span<std::complex<float>> data) const {
    const std::size_t n = size();
    if (data.size() != n) throw std::invalid_argument("FFT block of the wrong size");
    for (std::size_t i = 0; i < n; ++i) {
        if (i < reversed_[i]) std::swap(data[i], data[reversed_[i]]);
    }
    // Cooley-Tukey, decimation in time: butterflies of length 2, 4, ... n. On the real and
    // imaginary parts (std::complex is laid out as two floats): std::complex's operator* checks
    // for infinities and keeps its operands on the stack.
    float* const d = reinterpret_cast<float*>(data.data());
    const float* const w = reinterpret_cast<const float*>(twiddles_.data());
    for (std::size_t half = 1; half < n; half *= 2) {
        const std::size_t stride = n / (2 * half);  // twiddle step at this length
        for (std::size_t start = 0; start < n; start += 2 * half) {
            for (std::size_t k = 0; k < half; ++k) {
                const std::size_t a = 2 * (start + k), b = a + 2 * half, t = 2 * k * stride;
                const float re = w[t] * d[b] - w[t + 1] * d[b + 1];
                const float im = w[t] * d[b + 1] + w[t + 1] * d[b];
                d[b] = d[a] - re;
                d[b + 1] = d[a + 1] - im;
                d[a] += re;
                d[a + 1] += im;
            }
        }
    }
}

}  // namespace talvori
