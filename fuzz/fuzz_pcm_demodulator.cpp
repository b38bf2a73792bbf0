// Raw signed 16-bit PCM through the byte decoder and the 9600 bps demodulator. The first byte
// chooses the sample rate, the second the size of the blocks the bytes come in (odd sizes split
// samples). Every frame that comes out is a well-formed AX.25 frame of a frame's length, and no
// frame comes twice from one place. One decoder chain: the others are the same code with other
// filter taps, and four would quarter the executions.
#include <algorithm>
#include <array>
#include <vector>

#include "audio_source.hpp"
#include "ax25_check.hpp"
#include "g3ruh_demodulator.hpp"
#include "hdlc_receiver.hpp"

constexpr std::array<double, 4> RATES = {22050, 44100, 48000, 96000};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    talvori::G3ruhDemodulator demod(RATES[data[0] % RATES.size()],
                                    talvori::single_decoder_options());
    const std::size_t block = 1 + data[1];
    talvori::S16leDecoder pcm;
    std::vector<float> samples;
    std::vector<talvori::DemodulatedFrame> frames;
    for (std::size_t at = 2; at < size; at += block) {
        samples.clear();
        pcm.decode(talvori::ByteView(data + at, std::min(block, size - at)), samples);
        demod.process(samples, frames);
    }
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const talvori::Bytes& f = frames[i].frame;
        if (f.size() + 2 < talvori::MIN_FRAME_BYTES || f.size() + 2 > talvori::MAX_FRAME_BYTES) {
            __builtin_trap();
        }
        if (!talvori::plausible_ax25(f)) __builtin_trap();
        if (frames[i].quality.fixed_bits != 0 && !talvori::plausible_fixed_ax25(f)) {
            __builtin_trap();
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (frames[j].frame == f && frames[j].end_sample == frames[i].end_sample) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
