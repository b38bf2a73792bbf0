// Hostile and broken peers: a header announcing 4 GiB, a KISS frame that never ends, a reset in
// the middle of a packet, a peer that drips its bytes, many short connections and a server that
// never answers. The client keeps within its limits, reconnects, and a stop still ends it.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "agwpe_packet.hpp"
#include "fake_peer.hpp"
#include "kiss_deframer.hpp"
#include "kiss_receiver.hpp"
#include "link_clients.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

// Far above the 1 s receive time-out and the 0.5 s wait slice: only a client that hangs misses it.
constexpr auto STOP_BOUND = 3s;

const std::string AGWPE_CLOSED = status_line("[-] AGWPE connection closed by SoundModem.");
const std::string KISS_CLOSED = status_line("[-] KISS connection closed by server.");

// What one client meets from a hostile peer: how a frame travels, how a packet that never
// completes begins, and what the client says when the peer resets.
struct Peer {
    const LinkClient* client;  // defined in another file: not copied during static set-up
    Bytes frame_on_wire;
    std::string frame_event;
    Bytes endless_start;  // followed by filler bytes, it stays unfinished for longer than any test
    std::vector<std::string> on_reset;
};

void PrintTo(const Peer& peer, std::ostream* os) {
    *os << peer.client->proto;
}

const Bytes RAW_FRAME = hex("41 42 43 44 45");
const Bytes KISS_FRAME = hex("C0 00 41 42 43 C0");

const Peer AGWPE_PEER = {
    &AGWPE,
    agwpe_packet('K', cat({{0}, RAW_FRAME})),
    frame_line("AGWPE-RAW:P0", RAW_FRAME),
    [] {
        const AgwpeHeaderBytes h = _agwpe_header(0, 'K', "", "", AGWPE_MAX_DATA_LEN);
        return Bytes(h.begin(), h.end());
    }(),
    {AGWPE_CLOSED},  // every receive error counts as a close by the server
};
const Peer KISS_PEER = {
    &KISS, KISS_FRAME, frame_line("KISS-TCP", KISS_FRAME), hex("C0 00"), {},  // a reset: no message
};

class HostilePeer : public ClientFixture, public ::testing::WithParamInterface<Peer> {
  protected:
    // Runs the client with auto-reconnect on; it stops itself in the pause after the first
    // attempt when stop_in_pause is set.
    void start_client(int port, bool stop_in_pause) {
        const LinkClient& client = *GetParam().client;
        const std::string reconnecting = status_line(client.reconnecting);
        auto callback = log.callback([this, stop_in_pause, reconnecting](const ReceiverEvent& e) {
            if (stop_in_pause && describe(e) == reconnecting) stop->set();
        });
        start([client, port, callback, s = stop] { client.run(port, callback, s, true, "en"); });
    }

    std::vector<std::string> opening(int port) const {
        const LinkClient& client = *GetParam().client;
        return {status_line(with_port(client.connecting, port)),
                status_line(with_port(client.connected, port)),
                fmt::format("connected 127.0.0.1:{} {}", port, client.proto)};
    }
};

TEST_P(HostilePeer, ResetInTheMiddleOfAPacketEndsTheAttemptAndKeepsWhatCameBefore) {
    const Peer& peer = GetParam();
    FakePeer server([&](TcpSocket& conn) {
        ASSERT_TRUE(try_send(conn, peer.frame_on_wire));
        ASSERT_TRUE(log.wait_for_kind("frame"));
        ASSERT_TRUE(try_send(conn, peer.endless_start));
        reset(conn);
    });
    start_client(server.port(), true);
    ASSERT_TRUE(finished());
    std::vector<std::string> expected = opening(server.port());
    expected.push_back(peer.frame_event);
    expected.insert(expected.end(), peer.on_reset.begin(), peer.on_reset.end());
    expected.insert(expected.end(), {"disconnected", status_line(peer.client->reconnecting)});
    EXPECT_THAT(log.trace(), ElementsAreArray(expected));
}

TEST_P(HostilePeer, BytesThatDripAcrossReceiveTimeOutsAreAssembled) {
    const Peer& peer = GetParam();
    const Bytes& wire = peer.frame_on_wire;
    // Stalls longer than the 1 s receive time-out, one early in the frame, one near its end.
    const std::vector<std::size_t> stall_before = {3, wire.size() - 2};
    FakePeer server([&](TcpSocket& conn) {
        const auto give_up = Clock::now() + 30s;
        for (std::size_t i = 0; i < wire.size(); ++i) {
            if (std::ranges::find(stall_before, i) != stall_before.end()) {
                std::this_thread::sleep_for(1200ms);
            }
            std::this_thread::sleep_for(10ms);
            ASSERT_TRUE(try_send(conn, ByteView(wire).subspan(i, 1)));
        }
        // Then a packet that never completes, one byte at a time, until the client goes away.
        Bytes drip = peer.endless_start;
        for (std::size_t i = 0; Clock::now() < give_up; ++i) {
            const std::uint8_t byte = i < drip.size() ? drip[i] : 0x01;
            if (!try_send(conn, ByteView(&byte, 1))) return;
            std::this_thread::sleep_for(10ms);
        }
    });
    start_client(server.port(), false);
    ASSERT_TRUE(log.wait_for_kind("frame"));
    ASSERT_TRUE(client_blocked());
    stop->set();
    EXPECT_TRUE(finished(STOP_BOUND));
    std::vector<std::string> expected = opening(server.port());
    expected.insert(expected.end(), {peer.frame_event, "disconnected"});
    EXPECT_THAT(log.trace(), ElementsAreArray(expected));
}

TEST_P(HostilePeer, ServerThatNeverAnswersKeepsTheClientConnectedUntilStopped) {
    FakePeer server([](TcpSocket& conn) { wait_for_close(conn, 30s); });
    start_client(server.port(), false);
    ASSERT_TRUE(log.wait_for_kind("connected"));
    // Longer than two receive time-outs: no inactivity limit ends the connection.
    EXPECT_FALSE(log.wait_for_kind("disconnected", 1, 2500ms));
    ASSERT_TRUE(client_blocked());
    stop->set();
    EXPECT_TRUE(finished(STOP_BOUND));
    std::vector<std::string> expected = opening(server.port());
    expected.push_back("disconnected");
    EXPECT_THAT(log.trace(), ElementsAreArray(expected));
}

std::size_t open_descriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A thousand whole attempts (connect, handshake, read, close, "disconnected") against a server
// that accepts and closes at once. Each run has auto-reconnect off, so the 5 s pause, tested
// elsewhere, is left out and the attempts follow each other at once.
TEST_P(HostilePeer, ThousandConnectAndCloseCyclesLeaveNothingBehind) {
    constexpr int CYCLES = 1000;
    const LinkClient& client = *GetParam().client;
    FakePeer server([](TcpSocket&) {});
    const std::size_t descriptors_before = open_descriptors();
    const ReceiverCallback callback = log.callback();
    for (int i = 0; i < CYCLES; ++i) client.run(server.port(), callback, stop, false, "en");
    ASSERT_TRUE(server.wait_for_scripts(CYCLES));
    EXPECT_EQ(open_descriptors(), descriptors_before);

    int connected = 0, disconnected = 0;
    for (const TimedEvent& e : log.events()) {
        connected += std::holds_alternative<ConnectedEvent>(e.event);
        disconnected += std::holds_alternative<DisconnectedEvent>(e.event);
        // A close seen on the handshake's send is an error; nothing is ever refused.
        EXPECT_THAT(describe(e.event), ::testing::Not(::testing::HasSubstr("refused")));
    }
    EXPECT_EQ(connected, CYCLES);
    EXPECT_EQ(disconnected, CYCLES);
    EXPECT_EQ(log.trace().back(), "disconnected");
}

INSTANTIATE_TEST_SUITE_P(LinkClients, HostilePeer, ::testing::Values(AGWPE_PEER, KISS_PEER),
                         [](const auto& test) { return test.param.client->proto; });

class HostileAgwpePeer : public ClientFixture {};

TEST_F(HostileAgwpePeer, HeaderAnnouncing4GiBEndsTheAttemptAndTheClientReconnects) {
    FakePeer server([](TcpSocket& conn) {
        try_send(conn, _agwpe_header(0, 'K', "", "", 0xFFFFFFFF));
        wait_for_close(conn);
    });
    start([this, port = server.port(), callback = log.callback()] {
        AGWPE.run(port, callback, stop, true, "en");
    });
    // The next attempt comes after the 5 s pause and meets the same header.
    ASSERT_TRUE(log.wait_for_kind("connected", 2));
    stop->set();
    EXPECT_TRUE(finished(STOP_BOUND));
    const auto trace = log.trace();
    const int port = server.port();
    ASSERT_GE(trace.size(), 7u);
    EXPECT_THAT(std::vector(trace.begin(), trace.begin() + 7),
                ElementsAre(status_line(with_port(AGWPE.connecting, port)),
                            status_line(with_port(AGWPE.connected, port)),
                            fmt::format("connected 127.0.0.1:{} AGWPE", port),
                            status_line("[-] AGWPE connection error: AGWPE header announces "
                                        "4294967295 data bytes, more than the limit of 1048576 "
                                        "bytes"),
                            "disconnected", status_line(AGWPE.reconnecting),
                            status_line(with_port(AGWPE.connecting, port))));
    // The second attempt may meet the header and start its pause before the stop arrives: the
    // trace then ends with the reconnecting line right after that attempt's "disconnected".
    auto last = trace.end() - 1;
    if (*last == status_line(AGWPE.reconnecting)) --last;
    EXPECT_EQ(*last, "disconnected");
}

class HostileKissPeer : public ClientFixture {};

TEST_F(HostileKissPeer, HundredMegabytesWithoutClosingFendAreDroppedWithAStatusLine) {
    constexpr int MEGABYTES = 100;
    FakePeer server([](TcpSocket& conn) {
        ASSERT_TRUE(try_send(conn, hex("C0 00")));
        const Bytes megabyte(1024 * 1024, 0x41);
        for (int i = 0; i < MEGABYTES; ++i) ASSERT_TRUE(try_send(conn, megabyte));
        // The stream goes on with the next frame.
        ASSERT_TRUE(try_send(conn, KISS_FRAME));
    });
    auto callback = log.callback([this](const ReceiverEvent& e) {
        if (describe(e) == status_line(KISS.reconnecting)) stop->set();
    });
    start([this, port = server.port(), callback] { KISS.run(port, callback, stop, true, "en"); });
    // Generous: 2 s in a release build, about 45 s under ThreadSanitizer.
    ASSERT_TRUE(finished(110s));
    std::vector<std::string> expected = {
        status_line(with_port(KISS.connecting, server.port())),
        status_line(with_port(KISS.connected, server.port())),
        fmt::format("connected 127.0.0.1:{} KISS", server.port()),
        status_line(fmt::format("[-] KISS frame passed {} bytes without a closing FEND: its bytes "
                                "were dropped.",
                                KISS_MAX_BUFFER)),
        frame_line("KISS-TCP", KISS_FRAME),
        KISS_CLOSED,
        "disconnected",
        status_line(KISS.reconnecting)};
    EXPECT_THAT(log.trace(), ElementsAreArray(expected));
}

}  // namespace
}  // namespace talvori::test
