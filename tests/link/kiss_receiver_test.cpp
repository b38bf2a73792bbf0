// The KISS TCP client against scripted servers on the loopback interface.
#include "kiss_receiver.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "builtin_frames.hpp"
#include "fake_peer.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const std::string HOST = "127.0.0.1";
const Bytes LEOP = hex(REAL_LEOP_FRAME);

// Expected lines for runs in English, the client's language when no language is passed; the port
// is the FakePeer's ephemeral port.
std::string connecting(int port) {
    return status_line(fmt::format("[*] Connecting to KISS TCP server at 127.0.0.1:{} ...", port));
}
std::string connected_status(int port) {
    return status_line(
        fmt::format("[+] Connected to KISS TCP (127.0.0.1:{})! Awaiting frames...", port));
}
std::string connected_event(int port) {
    return fmt::format("connected 127.0.0.1:{} KISS", port);
}
const std::string CLOSED = status_line("[-] KISS connection closed by server.");

class KissReceiverTest : public ClientFixture {};

TEST_F(KissReceiverTest, StreamIsCutIntoFramesUntilTheServerCloses) {
    struct Case {
        std::string name;
        std::vector<Bytes> chunks;
        std::vector<std::string> frames;
    };
    const Bytes a = hex("C0 00 41 42 43 C0");
    const Bytes b = hex("C0 00 44 45 C0");
    const Bytes usual = cat({a, b});
    const Bytes time_stamp = hex("C0 09 00 00 01 8E 2A 3B 4C 5D C0");
    // C0 C0 C0 41 C0 leaves only one byte between FENDs, so nothing of it reaches the log, and the
    // trailing C0 00 44 never closes, so it is lost when the server closes.
    const std::vector<Case> cases = {
        {"one frame in one chunk", {LEOP}, {frame_line("KISS-TCP", LEOP)}},
        {"usual form split inside a frame",
         {Bytes(usual.begin(), usual.begin() + 3), Bytes(usual.begin() + 3, usual.end())},
         {frame_line("KISS-TCP", a), frame_line("KISS-TCP", b)}},
        {"frames sharing a FEND",
         {hex("C0 00 41 42 43 C0 00 44 45 C0")},
         {frame_line("KISS-TCP", a), frame_line("KISS-TCP", b)}},
        {"doubled opening FENDs",
         {cat({{0xC0}, a}), cat({{0xC0}, b})},
         {frame_line("KISS-TCP", a), frame_line("KISS-TCP", b)}},
        {"short frames dropped, time stamp frame decoded",
         {hex("C0 C0 C0 41 C0"), time_stamp},
         {frame_line("KISS-TCP", time_stamp)}},
        {"unfinished frame lost at the end of the stream",
         {a, hex("C0 00 44")},
         {frame_line("KISS-TCP", a)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own server and its own EventLog. Each chunk is a separate send_all, so
        // the split case cuts the stream after C0 00 41, inside frame a.
        FakePeer server([&](TcpSocket& conn) {
            for (const Bytes& chunk : c.chunks) conn.send_all(chunk);
        });
        EventLog events;
        // With auto-reconnect off, the call returns after the server's close, so the trace is
        // complete here: the three opening lines, the frames, then the close status and
        // "disconnected".
        run_kiss_receiver(HOST, server.port(), events.callback(), stop, false);
        std::vector<std::string> expected = {connecting(server.port()),
                                             connected_status(server.port()),
                                             connected_event(server.port())};
        expected.insert(expected.end(), c.frames.begin(), c.frames.end());
        expected.insert(expected.end(), {CLOSED, "disconnected"});
        EXPECT_THAT(events.trace(), ElementsAreArray(expected));
    }
}

TEST_F(KissReceiverTest, FramesAreDecodedWithTheirEnvelope) {
    // The second frame, C0 00 41 C0, passes the deframer but is too short for the decoder; the run
    // is in Portuguese to check the error's language.
    FakePeer server([](TcpSocket& conn) { conn.send_all(hex("C0 00 41 42 C0 C0 00 41 C0")); });
    run_kiss_receiver(HOST, server.port(), log.callback(), stop, false, "pt");
    const auto frames = log.frames();
    ASSERT_EQ(frames.size(), 2u);
    // raw_bytes holds only the bytes after the command byte, without the FENDs.
    EXPECT_EQ(frames[0].raw_bytes, hex("41 42"));
    // C0 00 xx C0 gives the decoder's rejected-frame record, in the client's language.
    EXPECT_FALSE(frames[1].is_valid);
    EXPECT_EQ(frames[1].error_msg,
              "Frame rejeitado: comprimento menor que 5 bytes após desempacotamento KISS.");
}

// After a reset, no line may carry "[-]": the client reports the end only through the
// "disconnected" event, unlike an orderly close.
TEST_F(KissReceiverTest, ResetEndsTheConnectionWithoutMessage) {
    FakePeer server([](TcpSocket& conn) {
        conn.send_all(hex("C0 00 41 42 C0"));
        reset(conn);
    });
    run_kiss_receiver(HOST, server.port(), log.callback(), stop, false);
    const auto trace = log.trace();
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back(), "disconnected");
    EXPECT_THAT(trace, ::testing::Each(::testing::Not(::testing::HasSubstr("[-]"))));
}

TEST_F(KissReceiverTest, FailureEndsTheAttemptWithTheErrorMessage) {
    // Port 70000 is out of range, so the attempt fails before any connection: only the Portuguese
    // connecting line, the error (its detail stays in English) and "disconnected".
    run_kiss_receiver(HOST, 70000, log.callback(), stop, false, "pt");
    EXPECT_THAT(
        log.trace(),
        ElementsAre(status_line("[*] Conectando ao servidor KISS TCP em 127.0.0.1:70000 ..."),
                    status_line("[-] Erro KISS TCP: port must be 0-65535"), "disconnected"));
}

}  // namespace
}  // namespace talvori::test
