// AGWPE header layout and packet assembly, without a socket.
#include "agwpe_packet.hpp"

#include <gtest/gtest.h>

#include "hex.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

// Traced from the expected bytes: port 3 fills the first four bytes, K is byte 4 and the 0xF0
// argument byte 6. Two 10-byte call fields follow, then the length 0x01020304 written as 04 03 02
// 01, then four zero bytes, 36 in all.
TEST(AgwpePacket, HeaderFieldsAreLaidOutLittleEndian) {
    const AgwpeHeaderBytes h = _agwpe_header(3, 'K', "QT7KNX-12345", "CQ", 0x01020304, 0xF0);
    EXPECT_EQ(to_hex(h),
              "03 00 00 00 4B 00 F0 00 "
              "51 54 37 4B 4E 58 2D 31 32 33 "  // call-from cut to 10 bytes
              "43 51 00 00 00 00 00 00 00 00 "  // call-to filled with NUL bytes
              "04 03 02 01 00 00 00 00");
}

// feed returns how many bytes it took. Once missing() is 0 the parser holds a whole packet and
// takes no more, so the loop offers the rest of a piece to a fresh parser.
TEST(AgwpePacket, ParserTakesOnlyItsOwnPacket) {
    const auto packet = [](char kind, const Bytes& data) {
        const AgwpeHeaderBytes h =
            _agwpe_header(0, kind, "", "", static_cast<std::uint32_t>(data.size()));
        return cat({Bytes(h.begin(), h.end()), data});
    };
    const Bytes stream = cat({packet('K', hex("00 41 42")), packet('G', {}), packet('U', {7})});
    // Fed in pieces of every size, the stream gives the same three packets.
    for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
        SCOPED_TRACE(piece);
        std::vector<AgwpePacket> packets;
        AgwpePacketParser parser;
        for (std::size_t at = 0; at < stream.size();) {
            // Piece sizes from 1 to the whole stream cover cuts inside a header, inside data and
            // across packet boundaries.
            const std::size_t n = std::min(piece, stream.size() - at);
            at += parser.feed(ByteView(stream).subspan(at, n));
            if (parser.missing() == 0) {
                packets.push_back(*parser.packet());
                // A parser is used for one packet only; after a complete one it is replaced, not
                // reset.
                parser = AgwpePacketParser{};
            }
        }
        ASSERT_EQ(packets.size(), 3u);
        EXPECT_EQ(packets[0], (AgwpePacket{'K', hex("00 41 42")}));
        EXPECT_EQ(packets[1], (AgwpePacket{'G', {}}));
        EXPECT_EQ(packets[2], (AgwpePacket{'U', {7}}));
    }
}

// data_capacity shows memory reserved for the data; it must follow the bytes that arrived, not the
// length the header announces.
TEST(AgwpePacket, RoomGrowsWithTheDataThatArrives) {
    AgwpePacketParser parser;
    const AgwpeHeaderBytes h = _agwpe_header(0, 'K', "", "", AGWPE_MAX_DATA_LEN);
    ASSERT_EQ(parser.feed(h), AGWPE_HDR_SIZE);
    EXPECT_EQ(parser.missing(), AGWPE_MAX_DATA_LEN);
    // A peer that announces a megabyte and sends nothing costs nothing.
    EXPECT_EQ(parser.data_capacity(), 0u);
    const Bytes some(1000, 0x41);
    ASSERT_EQ(parser.feed(some), some.size());
    // Below four times what arrived allows growth by doubling but rules out reserving the
    // announced size up front.
    EXPECT_LT(parser.data_capacity(), 4 * some.size());
    const Bytes rest(AGWPE_MAX_DATA_LEN - some.size(), 0x42);
    ASSERT_EQ(parser.feed(rest), rest.size());
    ASSERT_EQ(parser.missing(), 0u);
    EXPECT_EQ(parser.packet()->data.size(), AGWPE_MAX_DATA_LEN);
}

}  // namespace
}  // namespace talvori::test
