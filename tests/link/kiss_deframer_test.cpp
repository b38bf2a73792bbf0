// The KISS deframer on whole streams: every FEND is a delimiter.
#include "kiss_deframer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hex.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using ::testing::ElementsAreArray;

// Pushes the stream into the given deframer one byte at a time and keeps each frame that push
// returns; the deframer's state carries over between calls, so a frame left open by one call can
// be finished by the next.
std::vector<Bytes> deframe(KissDeframer& deframer, ByteView stream) {
    std::vector<Bytes> frames;
    for (const std::uint8_t byte : stream) {
        if (auto frame = deframer.push(byte)) frames.push_back(std::move(*frame));
    }
    return frames;
}

// Uses a fresh deframer for each stream and turns each frame into hex text, so the cases compare
// as readable strings.
std::vector<std::string> deframe_hex(std::string_view stream) {
    KissDeframer deframer;
    std::vector<std::string> frames;
    for (const Bytes& f : deframe(deframer, hex(stream))) frames.push_back(to_hex(f));
    return frames;
}

TEST(KissDeframer, CutsFramesAtEveryFend) {
    struct Case {
        std::string name, stream;
        std::vector<std::string> frames;
    };
    // As the cases show, a frame is kept with both FENDs, a FEND that closes one frame also opens
    // the next, and C0 C0 or C0 00 C0 gives no frame: at least two bytes must stand between the
    // FENDs.
    const std::vector<Case> cases = {
        {"usual form", "C0 00 41 42 C0 C0 00 43 C0", {"C0 00 41 42 C0", "C0 00 43 C0"}},
        {"frames sharing a FEND",
         "C0 00 41 42 C0 00 43 C0 00 44 C0",
         {"C0 00 41 42 C0", "C0 00 43 C0", "C0 00 44 C0"}},
        {"doubled opening FENDs",
         "C0 C0 00 41 C0 C0 C0 00 42 C0 C0 C0 00 43 C0",
         {"C0 00 41 C0", "C0 00 42 C0", "C0 00 43 C0"}},
        {"bytes before the first FEND", "11 22 C0 00 41 C0", {"C0 00 41 C0"}},
        {"no FEND at all", "11 22 33", {}},
        {"two adjacent FENDs", "C0 C0", {}},
        {"one byte between FENDs", "C0 00 C0", {}},
        {"command byte and one byte", "C0 00 41 C0", {"C0 00 41 C0"}},
        {"escapes are left to the decoder", "C0 00 DB DC DB DD C0", {"C0 00 DB DC DB DD C0"}},
        {"unfinished frame is held", "C0 00 41 42", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(deframe_hex(c.stream), ElementsAreArray(c.frames));
    }
}

// The 55 before the first FEND is dropped, and 41 42 43 stay held across the first two calls until
// the C0 in the third.
TEST(KissDeframer, UnfinishedFrameIsCompletedByLaterBytes) {
    KissDeframer deframer;
    EXPECT_TRUE(deframe(deframer, hex("55 C0 00 41")).empty());
    EXPECT_TRUE(deframe(deframer, hex("42 43")).empty());
    EXPECT_THAT(deframe(deframer, hex("44 C0 00 45 C0")),
                ElementsAreArray({hex("C0 00 41 42 43 44 C0"), hex("C0 00 45 C0")}));
}

// The largest frame holds its opening FEND plus KISS_MAX_BUFFER − 1 bytes, exactly KISS_MAX_BUFFER
// held bytes, when its closing FEND arrives, and it is still returned.
TEST(KissDeframer, FrameThatOutgrowsTheBufferIsDropped) {
    const Bytes frame = hex("C0 00 41 C0");
    // The held bytes, opening FEND included, may reach the limit.
    Bytes largest = cat({{0xC0}, Bytes(KISS_MAX_BUFFER - 1, 0x41), {0xC0}});
    KissDeframer deframer;
    EXPECT_THAT(deframe(deframer, cat({largest, frame})), ElementsAreArray({largest, frame}));

    // One byte more is dropped with all it holds, once per frame, and says so; the stream goes on
    // at the next FEND.
    const Bytes too_large = cat({{0xC0}, Bytes(KISS_MAX_BUFFER, 0x41), {0xC0}});
    std::vector<Bytes> frames;
    int overflows = 0;
    // overflowed() is added up after every push, so the count of 3 for three oversized frames
    // shows it is true on only one push per frame; the good frame between them still comes
    // through.
    for (const std::uint8_t byte : cat({too_large, frame, too_large, too_large})) {
        if (auto f = deframer.push(byte)) frames.push_back(std::move(*f));
        overflows += deframer.overflowed();
    }
    EXPECT_THAT(frames, ElementsAreArray({frame}));
    EXPECT_EQ(overflows, 3);
    // Once the last drop is over, the same frame is cut again and the flag stays false.
    EXPECT_THAT(deframe(deframer, frame), ElementsAreArray({frame}));
    EXPECT_FALSE(deframer.overflowed());
}

}  // namespace
}  // namespace talvori::test
