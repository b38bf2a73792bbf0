// Dire Wolf's own 9600 bps test signal, made by its gen_packets: the modem decodes at least 70
// of its 100 frames of rising noise (Dire Wolf's atest: 61, 64 at its best) and no false one;
// on clean audio it agrees with atest frame for frame.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "child_process.hpp"
#include "hex.hpp"
#include "modem_fixture.hpp"
#include "temp_dir.hpp"
#include "test_support.hpp"

namespace talvori::test {
namespace {

// gen_packets' frames: WB2OSZ-15>TEST, UI, no layer 3, and a numbered text.
bool gen_packets_frame(const Bytes& frame) {
    static const Bytes header = hex("A8 8A A6 A8 40 40 E0 AE 84 64 9E A6 B4 FF 03 F0");
    static const std::regex text(
        R"(,The quick brown fox jumps over the lazy dog!  \d{4} of \d{4})");
    if (frame.size() < header.size() || !std::equal(header.begin(), header.end(), frame.begin())) {
        return false;
    }
    return std::regex_match(std::string(frame.begin() + std::ptrdiff_t(header.size()), frame.end()),
                            text);
}

// The frames of `atest -h` output: each one's hex dump, lines "  000:  86 a2 40 ...".
std::vector<Bytes> atest_frames(const std::string& output) {
    static const std::regex dump_line(R"(^\s+[0-9a-f]{3}:  ((?:[0-9a-f]{2} ?)+))");
    std::vector<Bytes> frames;
    bool in_dump = false;
    for (const std::string& line : split_lines(output)) {
        std::smatch m;
        if (std::regex_search(line, m, dump_line)) {
            if (!in_dump) frames.emplace_back();
            const Bytes part = hex(m[1].str());
            frames.back().insert(frames.back().end(), part.begin(), part.end());
            in_dump = true;
        } else {
            in_dump = false;
        }
    }
    return frames;
}

std::filesystem::path gen_packets(const TempDir& dir, const std::vector<std::string>& options) {
    const auto path = dir.path() / "gen_packets.wav";
    std::vector<std::string> args = {"-B9600", "-o", path.string()};
    args.insert(args.end(), options.begin(), options.end());
    const ProcessResult r = run_process(GEN_PACKETS_EXECUTABLE, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return path;
}

TEST(DireWolfSignal, RisingNoiseDecodesAtLeastSeventyFramesAndNoFalseOne) {
    TempDir dir;
    AudioFile file(gen_packets(dir, {"-n", "100"}));
    const std::vector<DemodulatedFrame> found = demodulate(file);
    std::set<std::string> right;  // (as text: GCC 12 warns wrongly on sets of byte vectors)
    for (const DemodulatedFrame& f : found) {
        EXPECT_TRUE(gen_packets_frame(f.frame)) << to_hex(f.frame);
        right.insert(std::string(f.frame.begin(), f.frame.end()));
    }
    EXPECT_EQ(right.size(), found.size()) << "a frame delivered twice";
    EXPECT_GE(right.size(), 70u);
}

TEST(DireWolfSignal, CleanAudioGivesTheFramesAtestGives) {
    TempDir dir;
    const auto path = gen_packets(dir, {});
    const ProcessResult atest = run_process(ATEST_EXECUTABLE, {"-B9600", "-h", path.string()});
    ASSERT_EQ(atest.status, 0) << atest.err;
    const std::vector<Bytes> theirs = atest_frames(atest.out);
    ASSERT_FALSE(theirs.empty());
    AudioFile file(path);
    const std::vector<Bytes> ours = frames_of(demodulate(file));
    EXPECT_EQ(ours, theirs);
}

}  // namespace
}  // namespace talvori::test
