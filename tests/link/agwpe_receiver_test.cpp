// The AGWPE client against scripted servers on the loopback interface.
#include "agwpe_receiver.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <thread>

#include "agwpe_packet.hpp"
#include "builtin_frames.hpp"
#include "fake_peer.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace std::chrono_literals;

// Two different frames, so a test can tell which packet a decoded line came from.
const Bytes FRAME = hex(FULL_TEST_FRAME);
const Bytes OTHER_FRAME = hex(REAL_LEOP_FRAME);
const std::string HOST = "127.0.0.1";

// What the client sends after every connect: login, port list, raw frames on, monitoring on.
Bytes expected_handshake(std::string_view password = "WQX") {
    // Each handshake header is zero except the kind at byte 4 and a one-byte data length at byte
    // 28, 36 bytes in all.
    const auto header = [](std::uint8_t kind, std::uint8_t data_len) {
        return cat({{0, 0, 0, 0, kind}, Bytes(23, 0), {data_len, 0, 0, 0}, Bytes(4, 0)});
    };
    // Two fields, each ended by a NUL byte; with the default password that is 17 + 4 = 21 bytes.
    const Bytes login = cat({text_bytes("Talvori1-Decoder"), {0}, text_bytes(password), {0}});
    // Login, then G, k and m packets without data; a change in the client's order breaks every
    // test that reads the handshake.
    return cat({header('P', static_cast<std::uint8_t>(login.size())), login, header('G', 0),
                header('k', 0), header('m', 0)});
}

// Each builder gives the exact trace line, so tests can compare whole traces instead of
// substrings.
std::string connecting(int port) {
    return status_line(fmt::format("[*] Connecting to SoundModem AGWPE at 127.0.0.1:{} ...", port));
}
std::string connected_status(int port) {
    return status_line(fmt::format(
        "[+] Connected to SoundModem AGWPE (127.0.0.1:{})! Awaiting satellite...", port));
}
std::string connected_event(int port) {
    return fmt::format("connected 127.0.0.1:{} AGWPE", port);
}
const std::string CLOSED = status_line("[-] AGWPE connection closed by SoundModem.");
const std::string RECONNECTING =
    status_line("[*] Reconnecting to SoundModem in 5 seconds... (click Disconnect to cancel)");

// A server that checks the handshake, then plays its part.
FakePeer::Script after_handshake(std::function<void(TcpSocket&)> part) {
    // The server reads the full handshake before running the part, so nothing it sends reaches the
    // client before the client has sent all of it.
    return [part](TcpSocket& conn) {
        EXPECT_EQ(read_exactly(conn, expected_handshake().size()), expected_handshake());
        part(conn);
    };
}

// Runs the client once, without reconnecting, against a server that answers the handshake with
// these segments and closes. Returns the events between the "connected" event and the closed
// message.
std::vector<std::string> session_with(const std::vector<Bytes>& segments) {
    FakePeer server(after_handshake([&](TcpSocket& conn) {
        for (const Bytes& s : segments) conn.send_all(s);
    }));
    EventLog events;
    // No stop signal and no reconnect, so the client ends on its own once the server closes.
    run_agwpe_receiver(HOST, server.port(), events.callback(), nullptr, false);
    const auto trace = events.trace();
    // A session has at least connecting, connected status, connected event, closed and
    // disconnected; returning early keeps the slice below within range.
    EXPECT_GE(trace.size(), 5u);
    if (trace.size() < 5) return trace;
    EXPECT_EQ(trace[2], connected_event(server.port()));
    EXPECT_EQ(trace[trace.size() - 2], CLOSED);
    // Drops the first three and the last two lines, e.g. a six-line trace leaves only index 3, the
    // line the segments produced.
    return {trace.begin() + 3, trace.end() - 2};
}

class AgwpeReceiverTest : public ClientFixture {
  protected:
    // Runs the client on the fixture's thread, so the test can wait on the log and set stop while
    // the client is blocked.
    void start_client(int port, bool auto_reconnect) {
        start([=, this, callback = log.callback()] {
            run_agwpe_receiver(HOST, port, callback, stop, auto_reconnect);
        });
    }
};

// With auto-reconnect, a refusal gives connecting, the refusal, disconnected, the reconnect notice
// and a new connecting line. The pause between the last two is recorded, not asserted.
TEST_F(AgwpeReceiverTest, RefusedAttemptIsRetriedAfterThePause) {
    RefusingPort nobody;
    start_client(nobody.port(), true);
    ASSERT_TRUE(log.wait_for_line(connecting(nobody.port()), 2));
    stop->set();
    ASSERT_TRUE(finished());
    const auto events = log.events();
    const auto trace = log.trace();
    ASSERT_GE(trace.size(), 5u);
    EXPECT_THAT(std::vector(trace.begin(), trace.begin() + 5),
                ElementsAre(connecting(nobody.port()), ::testing::HasSubstr("Connection refused"),
                            "disconnected", RECONNECTING, connecting(nobody.port())));
    const double pause = seconds_between(events[3].at, events[4].at);
    RecordProperty("reconnect_pause_s", fmt::format("{:.3f}", pause));
    std::cout << fmt::format("[ measured ] AGWPE reconnect pause {:.3f} s\n", pause);
}

// A server that reads the handshake and closes gives five lines. The cases show the messages
// follow lang and the login carries the password, with a space and a non-ASCII letter, as
// expected_handshake builds it.
TEST_F(AgwpeReceiverTest, AcceptAndCloseGivesHandshakeThenClosedMessage) {
    struct Case {
        std::string lang, password;
        std::string connected, closed;
    };
    const std::vector<Case> cases = {
        {"en", "WQX", "[+] Connected to SoundModem AGWPE (127.0.0.1:{})! Awaiting satellite...",
         "[-] AGWPE connection closed by SoundModem."},
        {"pt", "señha 1",
         "[+] Conectado ao SoundModem AGWPE (127.0.0.1:{})! Aguardando satélite...",
         "[-] Conexão AGWPE encerrada pelo SoundModem."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        Bytes received;
        FakePeer server([&](TcpSocket& conn) {
            received = read_exactly(conn, expected_handshake(c.password).size());
        });
        EventLog events;
        run_agwpe_receiver(HOST, server.port(), events.callback(), stop, false, c.lang, c.password);
        const auto trace = events.trace();
        ASSERT_EQ(trace.size(), 5u);
        // fmt::runtime is needed because the format string is a runtime value, not a literal
        // checked at compile time.
        EXPECT_EQ(trace[1], status_line(fmt::format(fmt::runtime(c.connected), server.port())));
        EXPECT_EQ(trace[2], connected_event(server.port()));
        EXPECT_EQ(trace[3], status_line(c.closed));
        EXPECT_EQ(trace[4], "disconnected");
        ASSERT_TRUE(server.wait_for_scripts());
        // Comparing hex strings makes a mismatch print readable bytes.
        EXPECT_EQ(to_hex(received), to_hex(expected_handshake(c.password)));
    }
}

// For K and k, the first data byte gives the P number and is left out of the frame; a one-byte
// packet keeps that byte as its frame. U and u pass all their data as an Unproto frame, and
// monitor copies are dropped once a raw frame has come. Other kinds give no line.
TEST_F(AgwpeReceiverTest, FramePacketsAreDecodedByKind) {
    struct Case {
        std::string name;
        std::vector<Bytes> segments;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"raw frame without its radio port byte",
         {agwpe_packet('K', cat({{0}, FRAME}))},
         {frame_line("AGWPE-RAW:P0", FRAME)}},
        {"raw frame from radio port 2, lower-case kind",
         {agwpe_packet('k', cat({{2}, FRAME}), 2)},
         {frame_line("AGWPE-RAW:P2", FRAME)}},
        {"raw packet of one byte passes that byte",
         {agwpe_packet('K', {5})},
         {frame_line("AGWPE-RAW:P5", Bytes{5})}},
        {"raw packet without data", {agwpe_packet('K')}, {frame_line("AGWPE-RAW:P0", {})}},
        {"monitored frames, both cases",
         {agwpe_packet('U', FRAME), agwpe_packet('u', OTHER_FRAME)},
         {frame_line("AGWPE-Unproto", FRAME), frame_line("AGWPE-Unproto", OTHER_FRAME)}},
        {"monitor copies are skipped once raw frames arrive",
         {agwpe_packet('U', OTHER_FRAME), agwpe_packet('K', cat({{0}, FRAME})),
          agwpe_packet('U', FRAME), agwpe_packet('u', FRAME),
          agwpe_packet('K', cat({{0}, OTHER_FRAME}))},
         {frame_line("AGWPE-Unproto", OTHER_FRAME), frame_line("AGWPE-RAW:P0", FRAME),
          frame_line("AGWPE-RAW:P0", OTHER_FRAME)}},
        {"other kinds are skipped without a message",
         {agwpe_packet('g', FRAME), agwpe_packet('M', FRAME), agwpe_packet('P', FRAME),
          agwpe_packet('X', FRAME), agwpe_packet('y'), agwpe_packet('K', cat({{0}, FRAME}))},
         {frame_line("AGWPE-RAW:P0", FRAME)}},
        {"two packets in one segment",
         {cat({agwpe_packet('K', cat({{0}, FRAME})), agwpe_packet('K', cat({{1}, OTHER_FRAME}))})},
         {frame_line("AGWPE-RAW:P0", FRAME), frame_line("AGWPE-RAW:P1", OTHER_FRAME)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(session_with(c.segments), ElementsAreArray(c.expected));
    }
}

// Whitespace at both ends is trimmed: the leading space and the trailing CR LF both disappear.
TEST_F(AgwpeReceiverTest, PortListIsShownAsOneTrimmedLine) {
    const std::string prefix = "status [AGWPE] Available radio ports: ";
    EXPECT_THAT(session_with({agwpe_packet('G', text_bytes("1;Port1 first soundcard mono;\r\n"))}),
                ElementsAre(prefix + "1;Port1 first soundcard mono;"));
    // The list ends at its NUL; each byte is a Latin-1 character.
    EXPECT_THAT(session_with({agwpe_packet('G', cat({text_bytes(" 1;R\xE1"
                                                                "dio;Port2 INVALID;"),
                                                     {0},
                                                     text_bytes("junk")}))}),
                ElementsAre(prefix + "1;Rádio;Port2 INVALID;"));
}

// Cuts at 10 and 40 split the 36-byte header and then the data. The frame line shows the client
// kept its partial header through both pauses.
TEST_F(AgwpeReceiverTest, HeaderInPiecesAcrossLongPausesIsAssembled) {
    const Bytes whole = agwpe_packet('K', cat({{0}, FRAME}));
    const std::vector<std::size_t> cuts = {0, 10, 40, whole.size()};
    FakePeer server(after_handshake([&](TcpSocket& conn) {
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            // Longer than the client's receive time-out: it must keep what it holds.
            if (i > 0) std::this_thread::sleep_for(1200ms);
            conn.send_all(ByteView(whole).subspan(cuts[i], cuts[i + 1] - cuts[i]));
        }
    }));
    run_agwpe_receiver(HOST, server.port(), log.callback(), stop, false);
    EXPECT_THAT(log.trace(),
                ElementsAre(connecting(server.port()), connected_status(server.port()),
                            connected_event(server.port()), frame_line("AGWPE-RAW:P0", FRAME),
                            CLOSED, "disconnected"));
}

// At the limit the packet is accepted: data of AGWPE_MAX_DATA_LEN bytes of 7 gives P7 and a frame
// one byte shorter. One byte over ends the session from the header alone, before any data is sent.
TEST_F(AgwpeReceiverTest, DataLengthLimit) {
    {
        FakePeer server(after_handshake([](TcpSocket& conn) {
            conn.send_all(agwpe_packet('K', Bytes(AGWPE_MAX_DATA_LEN, 7)));
        }));
        EventLog largest;
        run_agwpe_receiver(HOST, server.port(), largest.callback(), stop, false);
        const auto frames = largest.frames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].source_label, "AGWPE-RAW:P7");
        EXPECT_EQ(frames[0].raw_input_bytes, Bytes(AGWPE_MAX_DATA_LEN - 1, 7));
    }
    FakePeer server(after_handshake([](TcpSocket& conn) {
        conn.send_all(_agwpe_header(0, 'K', "", "", AGWPE_MAX_DATA_LEN + 1));
        // Keeping the connection open makes the end come from the client's check of the header,
        // not from the server closing.
        wait_for_close(conn);
    }));
    run_agwpe_receiver(HOST, server.port(), log.callback(), stop, false);
    EXPECT_THAT(log.trace(),
                ElementsAre(connecting(server.port()), connected_status(server.port()),
                            connected_event(server.port()),
                            status_line("[-] AGWPE connection error: AGWPE header announces "
                                        "1048577 data bytes, more than the limit of 1048576 bytes"),
                            "disconnected"));
}

TEST_F(AgwpeReceiverTest, FailuresEndTheAttemptWithTheErrorMessage) {
    // An out-of-range port gives only the error line between connecting and disconnected, the
    // error text untranslated inside the Portuguese prefix.
    run_agwpe_receiver(HOST, 70000, log.callback(), stop, false, "pt");
    EXPECT_THAT(
        log.trace(),
        ElementsAre(status_line("[*] Conectando ao SoundModem AGWPE em 127.0.0.1:70000 ..."),
                    status_line("[-] Erro na conexão AGWPE: port must be 0-65535"),
                    "disconnected"));

    // A callback that fails on a frame ends the attempt like any other failure.
    FakePeer server(after_handshake([](TcpSocket& conn) {
        conn.send_all(agwpe_packet('K', cat({{0}, FRAME})));
        wait_for_close(conn);
    }));
    EventLog events;
    // The exception from the callback ends the attempt; its message becomes the text of the error
    // line.
    run_agwpe_receiver(HOST, server.port(), events.callback([](const ReceiverEvent& e) {
        if (std::holds_alternative<FrameEvent>(e)) throw std::runtime_error("queue full");
    }),
                       stop, false);
    const auto trace = events.trace();
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[4], status_line("[-] AGWPE connection error: queue full"));
    EXPECT_EQ(trace[5], "disconnected");
}

// The stop is set while the client blocks in the five-second pause. Latency runs from set() until
// the thread finishes and is recorded, not asserted.
TEST_F(AgwpeReceiverTest, StopDuringThePauseEndsWithinASlice) {
    RefusingPort nobody;
    start_client(nobody.port(), true);
    ASSERT_TRUE(log.wait_for_line(RECONNECTING));
    ASSERT_TRUE(client_blocked());  // in the pause
    const auto asked = Clock::now();
    stop->set();
    ASSERT_TRUE(finished());
    const double latency = seconds_between(asked, Clock::now());
    EXPECT_EQ(log.trace().size(), 4u);  // no further attempt
    RecordProperty("stop_latency_pause_s", fmt::format("{:.3f}", latency));
    std::cout << fmt::format("[ measured ] AGWPE stop during the pause: {:.4f} s\n", latency);
}

// A stop set in the connecting callback is seen only after the connect. A connect that succeeds
// still sends the handshake and reports connected, with no closed line. A refused one still
// reports the refusal, and neither starts a pause despite auto-reconnect.
TEST_F(AgwpeReceiverTest, StopDuringConnectStillReportsTheOutcome) {
    // The callback runs just before the connect, so the stop arrives while it is under way.
    const auto stop_when_connecting = [this](const ReceiverEvent& e) {
        if (describe(e).starts_with("status [*] Connecting")) stop->set();
    };
    bool handshake_taken = false;
    FakePeer server([&](TcpSocket& conn) {
        handshake_taken = read_exactly(conn, expected_handshake().size()) == expected_handshake();
    });
    run_agwpe_receiver(HOST, server.port(), log.callback(stop_when_connecting), stop, true);
    EXPECT_THAT(log.trace(), ElementsAre(connecting(server.port()), connected_status(server.port()),
                                         connected_event(server.port()), "disconnected"));
    ASSERT_TRUE(server.wait_for_scripts());
    EXPECT_TRUE(handshake_taken);

    RefusingPort nobody;
    // The fixture's stop is still set from the first run, so it is cleared before the second.
    stop->clear();
    EventLog refused;
    run_agwpe_receiver(HOST, nobody.port(), refused.callback(stop_when_connecting), stop, true);
    EXPECT_THAT(refused.trace(),
                ElementsAre(connecting(nobody.port()), ::testing::HasSubstr("Connection refused"),
                            "disconnected"));
}

}  // namespace
}  // namespace talvori::test
