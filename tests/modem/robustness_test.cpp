// What must not come out of the modem: frames from silence, clipping, DC or noise at any gain,
// fixed frames that are not well-formed, a frame twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "ax25_check.hpp"
#include "channel_impairments.hpp"
#include "frame_fixer.hpp"
#include "g3ruh_modulator.hpp"
#include "modem_fixture.hpp"
#include "test_support.hpp"

namespace talvori::test {
namespace {

constexpr int RATE = 48000;

std::vector<float> noise(double seconds, std::uint32_t seed) {
    std::vector<float> samples(std::size_t(seconds * RATE), 0.0f);
    tools::impair(samples, RATE, {.ebn0_db = 0, .seed = seed});
    return samples;
}

TEST(NoSignal, NoFrameIsInvented) {
    const struct {
        const char* name;
        std::vector<float> samples;
    } cases[] = {
        {"silence", std::vector<float>(RATE * 5, 0.0f)},
        {"constant DC", std::vector<float>(RATE * 5, 0.7f)},
        {"full-scale square",
         [] {
             std::vector<float> s(RATE * 5);
             for (std::size_t i = 0; i < s.size(); ++i) s[i] = (i / 7) % 2 ? 1.0f : -1.0f;
             return s;
         }()},
        {"clipped noise",
         [] {
             std::vector<float> s = noise(10, 7);
             for (float& x : s) x = std::clamp(x * 1000, -1.0f, 1.0f);
             return s;
         }()},
        {"faint noise",
         [] {
             std::vector<float> s = noise(10, 8);
             for (float& x : s) x *= 1e-6f;
             return s;
         }()},
        {"noise on DC",
         [] {
             std::vector<float> s = noise(10, 9);
             for (float& x : s) x = x * 0.1f - 0.8f;
             return s;
         }()},
        {"out of range", std::vector<float>(RATE, 1e30f)},
    };
    for (const auto& c : cases) EXPECT_TRUE(demodulate(c.samples, RATE).empty()) << c.name;
}

TEST(Duplicates, AFrameFoundByEveryDecoderComesOnce) {
    std::vector<Bytes> frames = reference_frames();
    frames.resize(3);
    frames.push_back(frames.back());  // the same frame sent again is a frame again
    DemodulatorOptions many;
    many.filters = {{0.6, 3}, {0.8, 3}, {1.0, 2}};
    many.slicer_levels = {0, -0.3f, 0.3f};
    EXPECT_EQ(frames_of(demodulate(modulate_g3ruh(frames, {RATE}), RATE, many)), frames);
}

// A UI frame of a well-formed address field, as the decoders pass it on.
const Bytes UI = hex("86A24040404060 A8986240404061 03 F0 54 4C 31");

TEST(Plausibility, AddressFieldAndControl) {
    const struct {
        const char* name;
        Bytes frame;
        bool received;  // delivered as received
        bool fixed;     // delivered after a fix
    } cases[] = {
        {"UI frame", UI, true, true},
        {"with a digipeater", hex("86A24040404060 A8986240404060 AE8464A6A8406F 03 F0 00"), true,
         true},
        {"I frame", hex("86A24040404060 A8986240404061 00 F0 00"), true, false},
        {"UI without PID", hex("86A24040404060 A8986240404061 03"), true, false},
        {"lower-case callsign", hex("C6A24040404060 A8986240404061 03 F0"), false, false},
        {"blank inside callsign", hex("8640A240404060 A8986240404061 03 F0"), false, false},
        {"empty callsign", hex("40404040404060 A8986240404061 03 F0"), false, false},
        {"one address", hex("86A24040404061 03 F0 00 00 00 00 00 00 00 00"), false, false},
        {"no end of addresses", hex("86A24040404060 A8986240404060 03 F0 00"), false, false},
        {"no control byte", hex("86A24040404060 A8986240404061"), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plausible_ax25(c.frame), c.received) << c.name;
        EXPECT_EQ(plausible_fixed_ax25(c.frame), c.fixed) << c.name;
    }
}

// The channel bits of a frame as a demodulator would slice them: flags, the frame, its FCS,
// each bit clean (soft +-1) except those weakened or flipped.
std::vector<ChannelBit> channel_bits(const Bytes& frame) {
    std::vector<ChannelBit> bits;
    for (const double level : g3ruh_levels(hdlc_bits(frame))) {
        bits.push_back({float(level), double(bits.size())});
    }
    return bits;
}

// The candidate an HDLC receiver cuts out of these bits.
std::vector<ChannelBit> candidate_of(const std::vector<ChannelBit>& bits) {
    HdlcReceiver receiver(0);
    for (const ChannelBit& b : bits) {
        if (receiver.push(b)) {
            const auto c = receiver.candidate();
            return {c.begin(), c.end()};
        }
    }
    return {};
}

TEST(BitFix, FlipsTheWeakestBitsOnly) {
    const Bytes frame = concat({UI, ascii("a beacon of telemetry")});
    const std::vector<ChannelBit> clean = candidate_of(channel_bits(frame));
    ASSERT_FALSE(clean.empty());
    FrameFixer fixer;
    Bytes out;
    ASSERT_TRUE(fixer.decode(clean, 0, out));
    EXPECT_EQ(Bytes(out.begin(), out.end() - 2), frame);

    const std::size_t a = CHANNEL_HISTORY + 40, b = CHANNEL_HISTORY + 101;
    const struct {
        const char* name;
        float soft_a, soft_b;  // the soft values of bits a and b (clean: +-1 by their sign)
        int fixed;             // bits the fix flips, 0 = not fixed
    } cases[] = {
        {"one weak wrong bit", -0.1f, 1, 1},
        {"two weak wrong bits", -0.2f, -0.05f, 2},
        {"one confidently wrong bit", -0.9f, 1, 0},
    };
    for (const auto& c : cases) {
        std::vector<ChannelBit> bits = clean;
        const float sign_a = bits[a].soft > 0 ? 1.0f : -1.0f;
        const float sign_b = bits[b].soft > 0 ? 1.0f : -1.0f;
        bits[a].soft = sign_a * c.soft_a;
        bits[b].soft = sign_b * c.soft_b;
        // Other bits a little weak too, so the flipped ones are not the only candidates.
        for (std::size_t i = CHANNEL_HISTORY; i < bits.size(); i += 23) {
            if (i != a && i != b) bits[i].soft *= 0.3f;
        }
        EXPECT_FALSE(fixer.decode(bits, 0, out)) << c.name;
        EXPECT_EQ(fixer.fix(bits, out), c.fixed) << c.name;
        if (c.fixed != 0) {
            EXPECT_EQ(Bytes(out.begin(), out.end() - 2), frame) << c.name;
        }
    }
}

TEST(BitFix, AFixedFrameMustBeUi) {
    Bytes frame = concat({UI, ascii("a beacon of telemetry")});
    frame[14] = 0x00;  // an I frame: delivered as received, never made by a fix
    std::vector<ChannelBit> bits = candidate_of(channel_bits(frame));
    const std::size_t a = CHANNEL_HISTORY + 60;
    bits[a].soft = bits[a].soft > 0 ? -0.1f : 0.1f;
    FrameFixer fixer;
    Bytes out;
    EXPECT_EQ(fixer.fix(bits, out), 0);
}

// A damaged frame whose FCS holds after a flip may be another frame than the one sent (an FCS
// collision, which leaves bursts of wrong bytes in the information field). Under the fix's Eb/N0
// bound, where most candidates hold more errors than the fix mends, only text is fixed: a
// collision's bytes seldom all are printable. Binary information is fixed above the bound only.
TEST(BitFix, UnderItsEbN0BoundOnlyTextIsFixed) {
    const Bytes binary = concat({UI, hex("2E 30 00 01 78 00 00 1F 00 01 1E DA 00 00 41 45 01 AC")});
    const Bytes text = concat({UI, ascii(".0 battery 7.9 V, mode nominal")});
    Bytes collided = text;  // with bytes as random as a collision leaves them
    collided[24] = 0x9C;
    collided[25] = 0x07;
    collided[26] = 0xE1;
    const struct {
        const char* name;
        Bytes frame;
        float spread;  // the soft values' magnitudes go 1 - spread, 1, 1 + spread
        int fixed;
    } cases[] = {
        {"binary, strong signal", binary, 0.1f, 1},
        {"binary, weak signal", binary, 0.5f, 0},
        {"text, weak signal", text, 0.5f, 1},
        {"text with random bytes, weak signal", collided, 0.5f, 0},
    };
    FrameFixer fixer;
    for (const auto& c : cases) {
        std::vector<ChannelBit> bits = candidate_of(channel_bits(c.frame));
        for (std::size_t i = 0; i < bits.size(); ++i) {
            bits[i].soft *= 1 + c.spread * float(int(i % 3) - 1);
        }
        const std::size_t wrong = CHANNEL_HISTORY + 150;
        bits[wrong].soft = bits[wrong].soft > 0 ? -0.1f : 0.1f;
        const bool weak =
            soft_ebn0_db(std::span(bits).subspan(CHANNEL_HISTORY)) < FixLimits{}.min_ebn0_db;
        EXPECT_EQ(weak, c.spread > 0.3f) << c.name;
        Bytes out;
        EXPECT_EQ(fixer.fix(bits, out), c.fixed) << c.name;
        if (c.fixed != 0) {
            EXPECT_EQ(Bytes(out.begin(), out.end() - 2), c.frame) << c.name;
        }
    }
}

}  // namespace
}  // namespace talvori::test
