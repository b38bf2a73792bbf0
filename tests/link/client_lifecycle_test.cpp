// What the AGWPE and KISS clients have in common: refused attempts, and stopping while connected
// or connecting.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>

#include "fake_peer.hpp"
#include "link_clients.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One refused port serves every case, and each run compares the full trace. With auto-reconnect,
// the callback sets stop on the reconnect line, so the trace ends there. The EN case shows an
// upper-case code is not taken as en and gets the Portuguese texts.
TEST(LinkClients, RefusedAttemptsInEachLanguage) {
    struct Case {
        const LinkClient& client;
        std::string lang;
        bool auto_reconnect;
        std::string connecting, refused, reconnecting;  // {} for the port
    };
    const std::vector<Case> cases = {
        {AGWPE, "en", false, AGWPE.connecting,
         "[-] Connection refused at 127.0.0.1:{}. Is SoundModem running?", ""},
        {AGWPE, "en", true, AGWPE.connecting,
         "[-] Connection refused at 127.0.0.1:{}. Is SoundModem running?",
         "[*] Reconnecting to SoundModem in 5 seconds... (click Disconnect to cancel)"},
        {AGWPE, "pt", true, "[*] Conectando ao SoundModem AGWPE em 127.0.0.1:{} ...",
         "[-] Conexão recusada em 127.0.0.1:{}. O SoundModem está aberto?",
         "[*] Reconectando ao SoundModem em 5 segundos... (pressione Desconectar para cancelar)"},
        {AGWPE, "EN", false, "[*] Conectando ao SoundModem AGWPE em 127.0.0.1:{} ...",
         "[-] Conexão recusada em 127.0.0.1:{}. O SoundModem está aberto?", ""},
        {KISS, "en", false, KISS.connecting, "[-] Connection refused at KISS TCP 127.0.0.1:{}.",
         ""},
        {KISS, "en", true, KISS.connecting, "[-] Connection refused at KISS TCP 127.0.0.1:{}.",
         "[*] Reconnecting in 5 seconds..."},
        {KISS, "pt", true, "[*] Conectando ao servidor KISS TCP em 127.0.0.1:{} ...",
         "[-] Conexão recusada no KISS TCP em 127.0.0.1:{}.", "[*] Reconectando em 5 segundos..."},
    };
    RefusingPort nobody;
    const int port = nobody.port();
    for (const Case& c : cases) {
        // Labels each case by protocol, language and reconnect mode.
        SCOPED_TRACE(c.client.proto + " " + c.lang + (c.auto_reconnect ? " reconnecting" : ""));
        EventLog events;
        auto stop = std::make_shared<StopSignal>();
        // With auto-reconnect, stop in the pause so that the attempt's end can be seen.
        const auto on_event = [&](const ReceiverEvent& e) {
            if (describe(e) == status_line(c.reconnecting)) stop->set();
        };
        c.client.run(port, events.callback(on_event), stop, c.auto_reconnect, c.lang);
        // with_port fills the {} placeholder; when expected, the reconnect line comes after
        // disconnected.
        std::vector<std::string> expected = {status_line(with_port(c.connecting, port)),
                                             status_line(with_port(c.refused, port)),
                                             "disconnected"};
        if (c.auto_reconnect) expected.push_back(status_line(c.reconnecting));
        EXPECT_THAT(events.trace(), ElementsAreArray(expected));
    }
}

// Parameterised over the AGWPE and KISS clients, so each stop test runs once per protocol.
class StopWhileConnected : public ClientFixture,
                           public ::testing::WithParamInterface<LinkClient> {};

// The server only waits for the client to close. The stop is set while the client blocks in its
// receive, and with auto-reconnect on it must still end with disconnected.
TEST_P(StopWhileConnected, EndsAtOnceWithoutMessage) {
    const LinkClient& client = GetParam();
    FakePeer server([](TcpSocket& conn) { EXPECT_TRUE(wait_for_close(conn)); });
    start([&, port = server.port(), callback = log.callback()] {
        client.run(port, callback, stop, true, "en");
    });
    ASSERT_TRUE(log.wait_for_kind("connected"));
    ASSERT_TRUE(client_blocked());  // in the receive
    const auto asked = Clock::now();
    stop->set();
    ASSERT_TRUE(finished());
    // Latency runs from set() to the time stamp of the last event, the disconnected line.
    const double latency = seconds_between(asked, log.events().back().at);
    // No closed, error or reconnecting message.
    EXPECT_THAT(log.trace(),
                ElementsAre(status_line(with_port(client.connecting, server.port())),
                            status_line(with_port(client.connected, server.port())),
                            fmt::format("connected 127.0.0.1:{} {}", server.port(), client.proto),
                            "disconnected"));
    RecordProperty("stop_latency_connected_s", fmt::format("{:.4f}", latency));
    std::cout << fmt::format("[ measured ] {} stop while connected: {:.4f} s\n", client.proto,
                             latency);
}

// A host that never answers the connect: the stop ends the wait at once, without an error line.
TEST_P(StopWhileConnected, StopsAConnectThatNeverAnswers) {
    const LinkClient& client = GetParam();
    SilentPort silent;
    start([&, port = silent.port(), callback = log.callback()] {
        client.run(port, callback, stop, true, "en");
    });
    // Waiting for the connecting line and then for the client to block puts the stop inside the
    // connect.
    ASSERT_TRUE(log.wait_for_kind("status"));
    ASSERT_TRUE(client_blocked());  // in the connect
    const auto asked = Clock::now();
    stop->set();
    ASSERT_TRUE(finished());
    const double latency = seconds_between(asked, log.events().back().at);
    EXPECT_THAT(log.trace(), ElementsAre(status_line(with_port(client.connecting, silent.port())),
                                         "disconnected"));
    RecordProperty("stop_latency_connecting_s", fmt::format("{:.4f}", latency));
    std::cout << fmt::format("[ measured ] {} stop while connecting: {:.4f} s\n", client.proto,
                             latency);
}

// With a 200 ms limit, a connect to a port that never answers must throw runtime_error with the
// timed-out text. A refusal and a successful connect both count as failures.
TEST(TcpSocket, AConnectThatNeverAnswersTimesOut) {
    SilentPort silent;
    try {
        TcpSocket::connect_to("127.0.0.1", silent.port(), nullptr, std::chrono::milliseconds(200));
        ADD_FAILURE() << "connected";
    } catch (const ConnectionRefused&) {
        ADD_FAILURE() << "refused";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Connection timed out");
    }
}

// Names each instance by the client's proto.
INSTANTIATE_TEST_SUITE_P(LinkClients, StopWhileConnected, ::testing::Values(AGWPE, KISS),
                         [](const auto& test) { return test.param.proto; });

}  // namespace
}  // namespace talvori::test
