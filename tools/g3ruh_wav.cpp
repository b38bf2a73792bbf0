// Writes a 48 kHz mono 16-bit WAV file of 9600 bps G3RUH transmissions, one per AX.25 frame
// given in hex (without FCS), for example to check the signal with Dire Wolf's atest:
//   talvori_g3ruh_wav out.wav 86A2...F0544C31... [more frames]
//   atest -B 9600 -h out.wav
#include <cstdio>
#include <fstream>
#include <iostream>

#include "g3ruh_modulator.hpp"
#include "hex.hpp"

namespace {

void put_le(std::ofstream& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i)));
}

// RIFF/WAVE, PCM, all fields little-endian.
bool write_wav(const char* path, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    put_le(out, 36 + data_size, 4);
    out.write("WAVEfmt ", 8);
    put_le(out, 16, 4);                              // fmt chunk size
    put_le(out, 1, 2);                               // PCM
    put_le(out, 1, 2);                               // mono
    put_le(out, talvori::G3RUH_SAMPLE_RATE, 4);      // sample rate
    put_le(out, talvori::G3RUH_SAMPLE_RATE * 2, 4);  // byte rate
    put_le(out, 2, 2);                               // block align
    put_le(out, 16, 2);                              // bits per sample
    out.write("data", 4);
    put_le(out, data_size, 4);
    for (const std::int16_t s : samples) put_le(out, static_cast<std::uint16_t>(s), 2);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: " << argv[0] << " OUT.wav HEXFRAME...\n";
        return 2;
    }
    std::vector<talvori::Bytes> frames;
    for (int i = 2; i < argc; ++i) {
        talvori::HexResult frame = talvori::read_hex(argv[i]);
        if (!frame.bytes) {
            std::cerr << "invalid hex frame " << i - 1 << ": " << frame.error << '\n';
            return 1;
        }
        frames.push_back(std::move(*frame.bytes));
    }
    if (!write_wav(argv[1], talvori::modulate_g3ruh(frames))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
