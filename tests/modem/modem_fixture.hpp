#pragma once
// What the modem tests share: the reference recording's frames, decoding a buffer or a file.
#include <filesystem>
#include <vector>

#include "audio_source.hpp"
#include "bytes.hpp"
#include "g3ruh_demodulator.hpp"

namespace talvori::test {

// The AX.25 frames of resources' reference recording, in file order.
std::vector<Bytes> reference_frames();

// Every frame the demodulator finds in samples, fed in blocks of uneven sizes.
std::vector<DemodulatedFrame> demodulate(const std::vector<float>& samples, double sample_rate,
                                         const DemodulatorOptions& options = {});

// Every frame found in an audio source, read to its end.
std::vector<DemodulatedFrame> demodulate(AudioSource& source);

std::vector<Bytes> frames_of(const std::vector<DemodulatedFrame>& found);

}  // namespace talvori::test
