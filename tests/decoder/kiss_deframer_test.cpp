// The KISS deframer on whole streams: every FEND is a delimiter, whatever blocks the stream
// comes in.
#include "kiss_deframer.hpp"

#include <gtest/gtest.h>

#include "hex.hpp"
#include "test_support.hpp"

namespace talvori {
namespace {

using test::concat;
using test::hex;

// The events of a stream fed in blocks of block_size bytes (0: one block), frames as hex,
// "dropped" and "passed N" for the others, "*" after a marked frame.
std::vector<std::string> events(KissDeframer& deframer, ByteView stream, std::size_t block_size) {
    std::vector<std::string> out;
    const std::size_t step = block_size == 0 ? std::max<std::size_t>(stream.size(), 1) : block_size;
    for (std::size_t at = 0; at < stream.size() || at == 0; at += step) {
        deframer.feed(stream.subspan(at, std::min(step, stream.size() - at)));
        while (const auto e = deframer.next()) {
            switch (e->kind) {
                case KissEvent::Kind::frame:
                    out.push_back(to_hex(e->frame) + (e->marked ? " *" : ""));
                    break;
                case KissEvent::Kind::dropped:
                    out.emplace_back("dropped");
                    break;
                case KissEvent::Kind::passed:
                    out.push_back("passed " + std::to_string(e->position));
                    break;
            }
        }
        if (stream.empty()) break;
    }
    return out;
}

// The same events, whole and one byte, two bytes and 65 bytes a block.
std::vector<std::string> events_in_every_cut(ByteView stream, KissDeframer::Options options) {
    KissDeframer whole(options);
    const std::vector<std::string> expected = events(whole, stream, 0);
    for (const std::size_t block : {1, 2, 65}) {
        KissDeframer cut(options);
        EXPECT_EQ(events(cut, stream, block), expected) << block << " bytes a block";
    }
    return expected;
}

TEST(KissDeframer, CutsFramesAtEveryFend) {
    struct Case {
        std::string name, stream;
        std::vector<std::string> frames;
    };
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
        {"nothing", "", {}},
        {"two adjacent FENDs", "C0 C0", {}},
        {"one byte between FENDs", "C0 00 C0", {}},
        {"command byte and one byte", "C0 00 41 C0", {"C0 00 41 C0"}},
        {"escapes are left to the decoder", "C0 00 DB DC DB DD C0", {"C0 00 DB DC DB DD C0"}},
        {"unfinished frame is held", "C0 00 41 42", {}},
        {"a frame longer than a scan block",
         "C0 00 " + to_hex(Bytes(100, 0x41)) + " C0",
         {"C0 00 " + to_hex(Bytes(100, 0x41)) + " C0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(events_in_every_cut(hex(c.stream), {}), c.frames);
    }
}

TEST(KissDeframer, UnfinishedFrameIsCompletedByLaterBlocks) {
    KissDeframer deframer;
    EXPECT_TRUE(events(deframer, hex("55 C0 00 41"), 0).empty());
    // The memory of a received block is reused for the next one.
    Bytes reused = hex("42 43");
    EXPECT_TRUE(events(deframer, reused, 0).empty());
    reused = hex("44 C0 00 45 C0");
    EXPECT_EQ(events(deframer, reused, 0),
              (std::vector<std::string>{"C0 00 41 42 43 44 C0", "C0 00 45 C0"}));
}

TEST(KissDeframer, FrameThatOutgrowsTheHeldLimitIsDropped) {
    constexpr std::size_t LIMIT = 100;
    const KissDeframer::Options options{
        .marker = {}, .held_limit = LIMIT, .step = 0, .single_block = false};
    const Bytes frame = hex("C0 00 41 C0");
    // The held bytes, opening FEND included, may reach the limit.
    const Bytes largest = concat({{0xC0}, Bytes(LIMIT - 1, 0x41), {0xC0}});
    EXPECT_EQ(events_in_every_cut(concat({largest, frame}), options),
              (std::vector<std::string>{to_hex(largest), to_hex(frame)}));

    // One byte more is dropped with all it holds, once per frame, and says so in its place
    // among the frames; the stream goes on at the next FEND.
    const Bytes too_large = concat({{0xC0}, Bytes(LIMIT, 0x41), {0xC0}});
    EXPECT_EQ(events_in_every_cut(concat({frame, too_large, frame, too_large, too_large, frame}),
                                  options),
              (std::vector<std::string>{to_hex(frame), "dropped", to_hex(frame), "dropped",
                                        "dropped", to_hex(frame)}));
    // Without a closing FEND the drop is told once the limit is passed.
    EXPECT_EQ(events_in_every_cut(concat({{0xC0}, Bytes(3 * LIMIT, 0x41)}), options),
              (std::vector<std::string>{"dropped"}));
}

TEST(KissDeframer, MarksFramesThatHoldTheMarkerAndTellsEachStep) {
    KissDeframer::Options options;
    options.marker = "TL1.0";
    options.step = 64;
    // The second frame's marker is cut by a FEND: its last byte opens the third frame.
    const Bytes stream =
        concat({hex("C0 00"), test::ascii("xTL1.0"), hex("C0 00"), test::ascii("TL1."), hex("C0"),
                test::ascii("0"), Bytes(100, 0x41), hex("C0 00"), test::ascii("TL1.0"), hex("C0")});
    KissDeframer deframer(options);
    EXPECT_EQ(events(deframer, stream, 0),
              (std::vector<std::string>{"C0 00 78 54 4C 31 2E 30 C0 *", "C0 00 54 4C 31 2E C0",
                                        "passed 64", "C0 30 " + to_hex(Bytes(100, 0x41)) + " C0",
                                        "C0 00 54 4C 31 2E 30 C0 *"}));
}

}  // namespace
}  // namespace talvori
