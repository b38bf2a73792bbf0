/*
 * Shared modem-test helpers. They load the reference recording's frames with their KISS wrapping
 * removed, and run a G3ruhDemodulator over a sample buffer or an AudioSource, collecting every
 * DemodulatedFrame in the order found. frames_of reduces those results to bare bytes for
 * comparison with the sent frames.
 */
#include "modem_fixture.hpp"

#include <fstream>
#include <iterator>

#include "kiss.hpp"
#include "recording.hpp"

namespace talvori::test {

std::vector<Bytes> reference_frames() {
    std::ifstream in(TALVORI_REFERENCE_KSS, std::ios::binary);
    const Bytes content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Bytes> frames;
    RecordingFrames walk(content);
    while (const auto f = walk.next()) frames.push_back(unwrap_kiss(f->frame));
    return frames;
}

std::vector<DemodulatedFrame> demodulate(const std::vector<float>& samples, double sample_rate,
                                         const DemodulatorOptions& options) {
    G3ruhDemodulator demod(sample_rate, options);
    std::vector<DemodulatedFrame> found;
    std::span<const float> rest(samples);
    // Block sizes follow 1, 8, 57, 400, 2801, 4596, ..., always between 1 and 5003. This makes
    // frames and bit boundaries straddle calls to process. The last block is cut down to what
    // remains.
    for (std::size_t block = 1; !rest.empty(); block = block * 7 % 5003 + 1) {
        const std::size_t n = std::min(block, rest.size());
        demod.process(rest.first(n), found);
        rest = rest.subspan(n);
    }
    return found;
}

std::vector<DemodulatedFrame> demodulate(AudioSource& source) {
    G3ruhDemodulator demod(source.sample_rate());
    std::vector<DemodulatedFrame> found;
    std::vector<float> block(3000);
    // A read returning 0 marks the end of the source.
    while (const std::size_t n = source.read(block)) {
        demod.process(std::span<const float>(block).first(n), found);
    }
    return found;
}

std::vector<Bytes> frames_of(const std::vector<DemodulatedFrame>& found) {
    std::vector<Bytes> frames;
    for (const DemodulatedFrame& f : found) frames.push_back(f.frame);
    return frames;
}

}  // namespace talvori::test
