// End to end through a real sound modem: beacons modulated as 9600 bps G3RUH audio, demodulated
// by Dire Wolf and served over AGWPE and KISS TCP to the link clients.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>

#include "agwpe_packet.hpp"
#include "agwpe_receiver.hpp"
#include "builtin_frames.hpp"
#include "direwolf_modem.hpp"
#include "frame_decoder.hpp"
#include "kiss_receiver.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using namespace std::chrono_literals;

const std::string MONITORING_TAKEN = DireWolfModem::MONITORING_TAKEN;
const std::string KISS_CLIENT_ATTACHED = "Attached to KISS TCP client application";

constexpr std::size_t AX25_HEADER_SIZE = 16;  // CQ <- QT7KNX, UI, PID F0

// The test vector with the beacon id, battery and uptime changed (big-endian fields).
Bytes beacon(std::uint8_t id, std::uint16_t battery_mv, std::uint32_t uptime_sec) {
    Bytes f = hex(FULL_TEST_FRAME);
    const std::size_t b = AX25_HEADER_SIZE;
    f[b + 5] = id;
    f[b + 13] = static_cast<std::uint8_t>(battery_mv >> 8);
    f[b + 14] = static_cast<std::uint8_t>(battery_mv);
    for (int i = 0; i < 4; ++i)
        f[b + 15 + i] = static_cast<std::uint8_t>(uptime_sec >> (24 - 8 * i));
    return f;
}

// A beacon whose fields and samples are made of the bytes that KISS must escape.
Bytes escape_heavy_beacon() {
    Bytes f = beacon(0xC0, 0xC0DB, 0xDBC0C0DB);
    for (std::size_t i = AX25_HEADER_SIZE + BEACON_HEADER_SIZE; i < f.size(); ++i) {
        f[i] = i % 3 == 0 ? 0xDB : 0xC0;
    }
    return f;
}

// A frame without a beacon, sent last: once it has arrived, every earlier frame has.
Bytes end_marker() {
    Bytes f = hex(FULL_TEST_FRAME);
    f.resize(AX25_HEADER_SIZE);
    return cat({f, text_bytes("END OF PASS")});
}
const Bytes END_MARKER = end_marker();

std::vector<Bytes> pass_frames() {
    return {beacon(1, 7400, 3600),
            beacon(2, 7420, 3660),
            beacon(3, 8100, 3720),
            beacon(250, 6900, 4000000000),
            hex(FULL_TEST_FRAME),
            escape_heavy_beacon(),
            END_MARKER};
}

bool has_frame(const std::vector<TimedEvent>& events, const Bytes& frame) {
    return std::any_of(events.begin(), events.end(), [&](const TimedEvent& e) {
        const auto* f = std::get_if<FrameEvent>(&e.event);
        return f != nullptr && f->frame.raw_bytes == frame;
    });
}

// The frames that a client received, each checked against what was sent.
void expect_pass(const std::vector<DecodedFrame>& received, const std::vector<Bytes>& sent,
                 const std::string& label) {
    ASSERT_EQ(received.size(), sent.size()) << label;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(label + " frame " + std::to_string(i));
        const DecodedFrame& got = received[i];
        const DecodedFrame want = parse_talvori_frame(sent[i]);
        EXPECT_EQ(got.source_label, label);
        EXPECT_EQ(to_hex(got.raw_bytes), to_hex(sent[i]));
        EXPECT_EQ(got.framing_info, want.framing_info);
        ASSERT_EQ(got.telemetry.has_value(), want.telemetry.has_value());
        if (!want.telemetry) continue;
        EXPECT_EQ(got.telemetry->beacon_id, want.telemetry->beacon_id);
        EXPECT_EQ(got.telemetry->battery_mv, want.telemetry->battery_mv);
        EXPECT_EQ(got.telemetry->uptime_sec, want.telemetry->uptime_sec);
        EXPECT_EQ(got.telemetry->bootcount, want.telemetry->bootcount);
        EXPECT_EQ(got.telemetry->samples, want.telemetry->samples);
    }
}

class DireWolfLinkTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(modem.start()); }
    // A client still running when a test fails ends at its next stop test.
    void TearDown() override { stop->set(); }

    DireWolfModem modem;
    std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>();
    EventLog agwpe, kiss;
    std::future<void> agwpe_client, kiss_client;
};

TEST_F(DireWolfLinkTest, EveryBeaconArrivesOnceOverAgwpeAndKiss) {
    agwpe_client = std::async(std::launch::async, [this, port = modem.agw_port()] {
        run_agwpe_receiver("127.0.0.1", port, agwpe.callback(), stop, false);
    });
    ASSERT_TRUE(agwpe.wait_for_kind("connected"));
    ASSERT_TRUE(modem.wait_for_log(MONITORING_TAKEN)) << modem.log();
    kiss_client = std::async(std::launch::async, [this, port = modem.kiss_port()] {
        run_kiss_receiver("127.0.0.1", port, kiss.callback(), stop, false);
    });
    ASSERT_TRUE(kiss.wait_for_kind("connected"));
    ASSERT_TRUE(modem.wait_for_log(KISS_CLIENT_ATTACHED)) << modem.log();

    const std::vector<Bytes> sent = pass_frames();
    ASSERT_TRUE(modem.play(sent));
    const auto marker_seen = [](const auto& events) { return has_frame(events, END_MARKER); };
    ASSERT_TRUE(agwpe.wait_until(marker_seen, 20s)) << modem.log();
    ASSERT_TRUE(kiss.wait_until(marker_seen, 20s)) << modem.log();

    // Dire Wolf exits at the end of its audio; both clients see the close and return.
    ASSERT_TRUE(modem.end_audio().has_value());
    ASSERT_EQ(agwpe_client.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(kiss_client.wait_for(10s), std::future_status::ready);
    expect_pass(agwpe.frames(), sent, "AGWPE-RAW:P0");
    expect_pass(kiss.frames(), sent, "KISS-TCP");
    EXPECT_EQ(agwpe.trace().back(), "disconnected");
    EXPECT_EQ(kiss.trace().back(), "disconnected");
}

// What Dire Wolf sends a client that asks for raw frames and monitoring: the port list, then
// for every frame a raw 'K' packet and a monitor 'U' packet, in that order.
TEST_F(DireWolfLinkTest, AgwpeServerSendsRawThenMonitorPacketOfEveryFrame) {
    TcpSocket sock = TcpSocket::connect_to("127.0.0.1", modem.agw_port());
    for (const Bytes& packet : agwpe_handshake("WQX")) sock.send_all(packet);
    ASSERT_TRUE(modem.wait_for_log(MONITORING_TAKEN)) << modem.log();
    const std::vector<Bytes> sent = {beacon(7, 7500, 100), escape_heavy_beacon(), END_MARKER};
    ASSERT_TRUE(modem.play(sent));

    const std::size_t expected_packets = 1 + 2 * sent.size();
    auto reader = std::async(std::launch::async, [&] {
        std::vector<AgwpePacket> packets;
        while (packets.size() < expected_packets) {
            auto packet = _agwpe_recv_packet(sock, stop.get());
            if (!packet) break;
            packets.push_back(std::move(*packet));
        }
        return packets;
    });
    if (reader.wait_for(20s) != std::future_status::ready) stop->set();
    const std::vector<AgwpePacket> packets = reader.get();
    ASSERT_EQ(packets.size(), expected_packets) << modem.log();

    EXPECT_EQ(packets[0].kind, 'G');
    EXPECT_EQ(packets[0].data.back(), 0);  // a NUL-terminated port list
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        const AgwpePacket& raw = packets[1 + 2 * i];
        const AgwpePacket& monitor = packets[2 + 2 * i];
        EXPECT_EQ(raw.kind, 'K');
        EXPECT_EQ(to_hex(raw.data), to_hex(cat({{0}, sent[i]})));
        EXPECT_EQ(monitor.kind, 'U');
        // A monitor text line, CR, the info field cut at its first NUL, CR, NUL.
        const std::string text(monitor.data.begin(), monitor.data.end());
        const std::string info(sent[i].begin() + AX25_HEADER_SIZE, sent[i].end());
        const std::size_t line_end = text.find('\r');
        ASSERT_NE(line_end, std::string::npos);
        EXPECT_THAT(text.substr(0, line_end),
                    ::testing::MatchesRegex(
                        " 1:Fm QT7KNX To CQ <UI pid=F0 Len=" + std::to_string(info.size()) +
                        " PF=0 >\\[[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\\]"));
        EXPECT_EQ(text.substr(line_end + 1), info.substr(0, info.find('\0')) + "\r" + '\0');
    }
}

}  // namespace
}  // namespace talvori::test
