/*
 * Checks RecordingFrames, a cursor that walks a recording's bytes and, on each next(), yields a
 * KISS frame holding a TL1.0 beacon along with the time of the latest valid time-stamp frame
 * before it. Stamp frames use command byte 0x09 and carry 8 big-endian milliseconds; they set the
 * time but are not yielded, and neither are frames without the signature. When the walk yields no
 * frame, a raw scan cuts windows around each TL1.0 signature instead. An optional hook hears the
 * count walked at each WALK_STEP, and returning false ends the walk and makes stopped() true.
 */
#include "recording.hpp"

#include <gtest/gtest.h>

#include "frame_decoder.hpp"
#include "test_support.hpp"

namespace talvori {
namespace {

using test::ascii;
using test::concat;
using test::hex;

const Bytes FEND{0xC0};

Bytes kiss(std::uint8_t cmd, const Bytes& payload) {
    return concat({FEND, {cmd}, payload, FEND});
}
Bytes beacon(char id) {
    return concat({ascii("TL1.0"), {static_cast<std::uint8_t>(id)}});
}
// Fills from the last byte back, shifting 8 bits each time, so 0x0102 gives 00 00 00 00 00 00 01
// 02; no escaping is done, so tests that need escapes write them by hand.
Bytes stamp(std::uint64_t ms) {
    Bytes b(8);
    for (int i = 7; i >= 0; --i, ms >>= 8) b[static_cast<std::size_t>(i)] = ms & 0xFF;
    return kiss(0x09, b);
}
RxTime at(std::int64_t ms) {
    return RxTime{std::chrono::milliseconds{ms}};
}

// Every frame the cursor yields, in order.
std::vector<RecordedFrame> extract(ByteView content) {
    std::vector<RecordedFrame> out;
    RecordingFrames frames(content);
    while (const auto f = frames.next()) out.push_back(*f);
    EXPECT_FALSE(frames.next()) << "a cursor at its end stays there";
    return out;
}

// Copies each frame into Bytes for comparison; the frame field points into the recording itself.
std::vector<Bytes> frames_of(const std::vector<RecordedFrame>& r) {
    std::vector<Bytes> out;
    for (const auto& f : r) out.emplace_back(f.frame.begin(), f.frame.end());
    return out;
}

TEST(ExtractKss, TakesBeaconFramesWithTheTimeStampInForce) {
    const Bytes content = concat({kiss(0, beacon('A')), stamp(1757167402999),
                                  kiss(0, ascii("other station")), kiss(0, beacon('B')),
                                  hex("11 22"),  // junk between frames
                                  stamp(1757167403000), kiss(0, beacon('C'))});
    // A has no time because it comes before any stamp; B takes the first stamp even past a frame
    // without the signature and junk bytes; C takes the second stamp.
    const auto r = extract(content);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].rx_time, std::nullopt);
    EXPECT_EQ(frames_of(r)[0], kiss(0, beacon('A')));
    EXPECT_EQ(r[1].rx_time, at(1757167402999));
    EXPECT_EQ(format_time_utc(*r[1].rx_time), "2025-09-06 14:03:22 UTC");
    EXPECT_EQ(r[2].rx_time, at(1757167403000));
}

TEST(ExtractKss, IgnoresStampsThatAreNotStamps) {
    struct Case {
        const char* name;
        Bytes stamp_frame;
    };
    for (const auto& c : {
             Case{"all ones", kiss(0x09, Bytes(8, 0xFF))},
             Case{"beyond year 9999", stamp(253402300800000ULL)},
             Case{"7 bytes", kiss(0x09, Bytes(7, 0x01))},
             Case{"9 bytes, no escape", kiss(0x09, Bytes(9, 0x01))},
             Case{"10 bytes, bad escape", kiss(0x09, hex("DB 01 01 01 01 01 01 01 01 01"))},
         }) {
        // A valid 1000 ms stamp comes first, so a beacon still at 1000 ms shows the bad stamp was
        // skipped rather than clearing the time.
        const Bytes content = concat({stamp(1000), c.stamp_frame, kiss(0, beacon('A'))});
        const auto r = extract(content);
        ASSERT_EQ(r.size(), 1u) << c.name;
        EXPECT_EQ(r[0].rx_time, at(1000)) << c.name;
    }
}

TEST(ExtractKss, ReadsEscapedStamps) {
    // 0x0000019C0DB0C0DB ms: holds C0 and DB, stored escaped in 10 bytes.
    const Bytes escaped = kiss(0x09, hex("00 00 01 9C 0D B0 DB DC DB DD"));
    const auto r = extract(concat({escaped, kiss(0, beacon('A'))}));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].rx_time, at(0x0000019C0DB0C0DBLL));
    // Exactly eight bytes are the count as they stand, FESC included.
    const auto raw =
        extract(concat({kiss(0x09, hex("00 00 01 9C 0D B0 DB DC")), kiss(0, beacon('A'))}));
    // Eight raw bytes are not unescaped: DB DC stays as the two low bytes; only other lengths are
    // unescaped, and they must then come to 8.
    EXPECT_EQ(raw[0].rx_time, at(0x0000019C0DB0DBDCLL));
    // The year-9999 limit holds for escaped stamps too.
    const auto late = extract(
        concat({stamp(5), kiss(0x09, hex("FF FF FF FF FF FF FF DB DC")), kiss(0, beacon('A'))}));
    EXPECT_EQ(late[0].rx_time, at(5));
}

TEST(ExtractKss, SharedAndDoubledFendsLoseNoFrame) {
    const Bytes a = beacon('A'), b = beacon('B'), d = beacon('D');
    // C0 A C0 B C0 then frames in the usual form.
    const Bytes shared = concat({FEND, {0}, a, FEND, {0}, b, FEND, kiss(0, d)});
    // A FEND that closes one frame also opens the next, and each yielded frame keeps both of its
    // FENDs.
    EXPECT_EQ(frames_of(extract(shared)), (std::vector<Bytes>{kiss(0, a), kiss(0, b), kiss(0, d)}));
    // Every frame opened by a doubled FEND.
    const Bytes doubled = concat({FEND, kiss(0, a), FEND, kiss(0, b), FEND, kiss(0, d)});
    // The extra FEND before each frame is dropped, not taken as an empty frame.
    EXPECT_EQ(frames_of(extract(doubled)),
              (std::vector<Bytes>{kiss(0, a), kiss(0, b), kiss(0, d)}));
}

TEST(ExtractKss, UnclosedFrameAtTheEndIsNotTaken) {
    const Bytes content = concat({kiss(0, beacon('A')), FEND, {0}, beacon('B')});
    // B lacks a closing FEND and is not yielded; since the walk found A, no raw scan picks B up.
    EXPECT_EQ(frames_of(extract(content)), (std::vector<Bytes>{kiss(0, beacon('A'))}));
}

TEST(ExtractKss, RawScanWithoutFendPairs) {
    // Signatures at 3 (window from 0), at 300 (cut at the end), one 10 bytes later (skipped).
    Bytes content(320, 0x55);
    std::copy_n("TL1.0", 5, content.begin() + 3);
    std::copy_n("TL1.0", 5, content.begin() + 300);
    std::copy_n("TL1.0", 5, content.begin() + 310);
    content[100] = 0xC0;  // a single FEND makes no pair
    const auto r = extract(content);
    ASSERT_EQ(r.size(), 2u);
    // Each window opens 8 bytes before its signature (300 gives 292), clamped to 0 for the one at
    // 3; the signature at 310, 10 bytes after 300, gets no window.
    EXPECT_EQ(frames_of(r)[0], Bytes(content.begin(), content.begin() + 220));
    EXPECT_EQ(frames_of(r)[1], Bytes(content.begin() + 292, content.end()));
    // Frames from the raw scan have no receive time.
    EXPECT_FALSE(r[0].rx_time || r[1].rx_time);
}

TEST(ExtractKss, RawScanOverlapsFromTwentyBytesOn) {
    Bytes content(100, 0);
    std::copy_n("TL1.0", 5, content.begin() + 10);
    std::copy_n("TL1.0", 5, content.begin() + 30);
    const auto r = extract(content);
    ASSERT_EQ(r.size(), 2u);
    // Signatures 20 bytes apart each get a window even though the windows overlap: 30 - 8 = 22.
    EXPECT_EQ(frames_of(r)[1], Bytes(content.begin() + 22, content.end()));
}

TEST(ExtractKss, RawScanDoesNotRunWhenTheWalkFoundFrames) {
    const Bytes content = concat({ascii("TL1.0 loose"), kiss(0, beacon('A'))});
    // The walk found a KISS frame, so the loose signature before it is not raw-scanned.
    EXPECT_EQ(frames_of(extract(content)), (std::vector<Bytes>{kiss(0, beacon('A'))}));
}

TEST(ExtractKss, NothingFound) {
    EXPECT_TRUE(extract(ByteView{}).empty());
    // A stamp and a frame without the signature give nothing, and no signature is there for the
    // raw scan.
    EXPECT_TRUE(extract(concat({stamp(1), kiss(0, ascii("hello"))})).empty());
}

// A recording larger than the walk's steps: the hook hears each step and can end the walk.
TEST(ExtractKss, WalkHookHearsEveryStepAndEndsTheWalk) {
    const Bytes a = kiss(0, beacon('A')), b = kiss(0, beacon('B'));
    // The zero padding puts B at 2 * WALK_STEP + 10, past two whole steps.
    const Bytes content = concat({a, Bytes(2 * WALK_STEP + 10 - a.size(), 0), b});
    std::vector<std::size_t> heard;
    RecordingFrames frames(content, [&](std::size_t walked) {
        heard.push_back(walked);
        return true;
    });
    std::vector<Bytes> got;
    while (const auto f = frames.next()) got.emplace_back(f->frame.begin(), f->frame.end());
    EXPECT_EQ(got, (std::vector<Bytes>{a, b}));
    EXPECT_EQ(heard, (std::vector<std::size_t>{WALK_STEP, 2 * WALK_STEP}));
    EXPECT_FALSE(frames.stopped());

    // Returning false at the first step ends the walk: A, found before that step, is still
    // yielded, and stopped() reports the early end.
    RecordingFrames ended(content, [](std::size_t) { return false; });
    ASSERT_TRUE(ended.next());
    EXPECT_FALSE(ended.next()) << "the frame after the step is never reached";
    EXPECT_TRUE(ended.stopped());
}

// The raw scan goes a step at a time too, and finds a signature that runs across a step's end.
TEST(ExtractKss, RawScanFindsSignaturesAcrossSteps) {
    Bytes content(2 * WALK_STEP + 100, 0x55);
    // The signature starts 2 bytes before the first step ends, so its last 3 bytes fall in the
    // next step.
    const std::size_t across = WALK_STEP - 2;
    std::copy_n("TL1.0", 5, content.begin() + static_cast<std::ptrdiff_t>(across));
    std::vector<std::size_t> heard;
    RecordingFrames frames(content, [&](std::size_t walked) {
        heard.push_back(walked);
        return true;
    });
    const auto f = frames.next();
    ASSERT_TRUE(f);
    // The frame is a view into content that starts RAW_WINDOW_LEAD bytes before the signature.
    EXPECT_EQ(f->frame.data(), content.data() + across - RAW_WINDOW_LEAD);
    EXPECT_FALSE(frames.next());
    // The walk for KISS frames, then the raw scan from the start.
    EXPECT_EQ(heard, (std::vector<std::size_t>{WALK_STEP, 2 * WALK_STEP, 2 * WALK_STEP}));
}

}  // namespace
}  // namespace talvori
