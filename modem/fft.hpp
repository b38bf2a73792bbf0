#pragma once
// A radix-2 fast Fourier transform of complex blocks whose size is a power of two, for the
// signal monitor's spectrum (a few dozen transforms of 1,024 points a second: no library needed).
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace talvori {

class Fft {
  public:
    // size: a power of two, at least 2. Throws std::invalid_argument otherwise.
    explicit Fft(std::size_t size);
    std::size_t size() const { return twiddles_.size() * 2; }
    // In place, forward (e^-i), not scaled: data.size() == size().
    void transform(std::span<std::complex<float>> data) const;

  private:
    std::vector<std::complex<float>> twiddles_;  // e^(-2 pi i k / size), k < size / 2
    std::vector<std::size_t> reversed_;          // bit-reversed index of each index
};

}  // namespace talvori
