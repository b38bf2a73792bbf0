// The live feed against scripted servers: what it hands out and whose, how its stop joins the
// worker, and how a full queue holds back a peer faster than the consumer.
#include "live_feed.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "beacon_builder.hpp"
#include "builtin_frames.hpp"
#include "fake_agwpe_server.hpp"
#include "fake_peer.hpp"
#include "kiss.hpp"
#include "link_clients.hpp"
#include "link_test_helpers.hpp"

namespace talvori::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Polls pred until it holds; false after the deadline.
bool eventually(const std::function<bool()>& pred, std::chrono::milliseconds deadline = 10s) {
    const auto end = Clock::now() + deadline;
    while (!pred()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Takes the feed's events into events until pred holds for them; false after the deadline.
bool take_until(LiveFeed& feed, std::vector<ReceiverEvent>& events,
                const std::function<bool(const std::vector<ReceiverEvent>&)>& pred,
                std::chrono::milliseconds deadline = 10s) {
    const auto end = Clock::now() + deadline;
    while (!pred(events)) {
        if (Clock::now() > end) return false;
        if (auto event = feed.take_within(10ms)) events.push_back(std::move(*event));
    }
    return true;
}

std::size_t frames_in(const std::vector<ReceiverEvent>& events) {
    return std::count_if(events.begin(), events.end(), [](const ReceiverEvent& e) {
        return std::holds_alternative<FrameEvent>(e);
    });
}

// The peak resident memory of this process so far, in kB.
long peak_memory_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    }
    return -1;
}

TEST(LiveFeed, HandsOutWhatTheClientReportsAndItsStopJoinsTheWorker) {
    FakeAgwpeServer server(hex(FULL_TEST_FRAME), 20ms);
    server.listen();
    LiveFeed feed;
    feed.start({FeedProtocol::agwpe, "127.0.0.1", server.port(), true, "pt", "s3cret"});
    std::vector<ReceiverEvent> events;
    ASSERT_TRUE(take_until(feed, events, [](const auto& e) { return frames_in(e) >= 3; }));
    EXPECT_FALSE(feed.idle());
    EXPECT_TRUE(thread_named("live feed"));

    const auto stopped_at = Clock::now();
    feed.stop();
    std::printf("[ MEASURED ] stop() returned %.6f s after it was called\n",
                seconds_between(stopped_at, Clock::now()));
    EXPECT_TRUE(thread_gone("live feed")) << "joined";
    EXPECT_TRUE(feed.idle());
    EXPECT_FALSE(feed.started());
    EXPECT_FALSE(feed.try_take().has_value()) << "nothing of a stopped worker is handed out";

    // By value, exactly as the client reported them: in the language and with the password of
    // the start.
    EXPECT_EQ(describe(events[0]),
              status_line(fmt::format("[*] Conectando ao SoundModem AGWPE em 127.0.0.1:{} ...",
                                      server.port())));
    EXPECT_EQ(describe(events[2]), fmt::format("connected 127.0.0.1:{} AGWPE", server.port()));
    EXPECT_EQ(describe(events[3]),
              status_line("[AGWPE] Portas de rádio disponíveis: 1;Port1 Fake modem;"));
    EXPECT_TRUE(describe(events[4]).starts_with("frame AGWPE-RAW:P1 ")) << describe(events[4]);
    EXPECT_EQ(server.state().passwords, std::vector<std::string>{"s3cret"});
    EXPECT_TRUE(server.wait_until([](const auto& s) { return s.open.empty(); }));
}

// A new start stops the worker before it. What the old one queued and nobody took stays in the
// queue, but only the new worker's events are handed out.
TEST(LiveFeed, OnlyTheCurrentWorkersEventsAreHandedOut) {
    FakeAgwpeServer server(hex(FULL_TEST_FRAME), 20ms);
    server.listen();
    const RefusingPort nobody;
    LiveFeed feed;
    feed.start({FeedProtocol::agwpe, "127.0.0.1", server.port(), true, "en", "WQX"});
    ASSERT_TRUE(eventually([&] { return feed.pending() >= 5; }));
    feed.start({.protocol = FeedProtocol::kiss,
                .host = "127.0.0.1",
                .port = nobody.port(),
                .auto_reconnect = false});
    ASSERT_TRUE(eventually([&] { return feed.idle(); }));
    EXPECT_TRUE(feed.started()) << "a worker that ended on its own is still the current one";
    EXPECT_GE(feed.pending(), 8u);

    std::vector<std::string> taken;
    while (auto event = feed.try_take()) taken.push_back(describe(*event));
    EXPECT_THAT(
        taken, ElementsAre(status_line(with_port(KISS.connecting, nobody.port())),
                           status_line(with_port("[-] Connection refused at KISS TCP 127.0.0.1:{}.",
                                                 nobody.port())),
                           "disconnected"));
    EXPECT_EQ(feed.pending(), 0u);
}

// One KISS frame a beacon, numbered by its uptime.
Bytes numbered_beacons(std::uint32_t count) {
    Bytes stream;
    tools::BeaconValues values;
    for (std::uint32_t i = 0; i < count; ++i) {
        values.uptime_sec = i;
        const Bytes frame =
            kiss_frame(0, tools::ax25_ui_frame("TLV1", "QN5RVA", tools::beacon_payload(values)));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// The peer writes every beacon at once, far faster than the consumer takes them: a few events a
// turn, and only once the worker has filled the queue again. The worker waits for room, stops
// reading, and TCP flow control holds the peer; every beacon arrives, in order.
TEST(LiveFeed, APeerFasterThanItsConsumerIsHeldBackAndLosesNothing) {
    constexpr std::uint32_t BEACONS = 100'000;
    constexpr std::size_t EVENTS = BEACONS + 3;  // after connecting, connected line and event
    constexpr std::size_t TAKEN_A_TURN = 100;
    const Bytes stream = numbered_beacons(BEACONS);
    std::atomic<bool> all_sent{false};
    FakePeer peer([&](TcpSocket& conn) {
        if (try_send(conn, stream)) all_sent = true;
        wait_for_close(conn);
    });
    const long memory_before = peak_memory_kb();
    LiveFeed feed;
    feed.start({.protocol = FeedProtocol::kiss,
                .host = "127.0.0.1",
                .port = peer.port(),
                .auto_reconnect = false});

    std::size_t taken = 0;
    std::uint32_t next_beacon = 0;
    std::size_t most_queued = 0;
    int turns_full = 0;
    bool sent_when_first_full = true;
    while (taken < EVENTS) {
        ASSERT_TRUE(eventually(
            [&] {
                const std::size_t queued = feed.pending();
                return queued == FEED_QUEUE_CAPACITY || taken + queued == EVENTS;
            },
            60s))
            << taken << " events taken";
        const std::size_t queued = feed.pending();
        most_queued = std::max(most_queued, queued);
        if (queued == FEED_QUEUE_CAPACITY && turns_full++ == 0) sent_when_first_full = all_sent;
        for (std::size_t i = 0; i < TAKEN_A_TURN && taken < EVENTS; ++i, ++taken) {
            const std::optional<ReceiverEvent> event = feed.try_take();
            ASSERT_TRUE(event.has_value());
            const auto* frame = std::get_if<FrameEvent>(&*event);
            if (taken < 3) continue;
            ASSERT_NE(frame, nullptr) << describe(*event);
            ASSERT_TRUE(frame->frame.telemetry.has_value());
            ASSERT_EQ(frame->frame.telemetry->uptime_sec, next_beacon) << "lost or out of order";
            ++next_beacon;
        }
    }
    EXPECT_EQ(next_beacon, BEACONS);
    EXPECT_EQ(most_queued, FEED_QUEUE_CAPACITY);
    EXPECT_GT(turns_full, 0);
    EXPECT_FALSE(sent_when_first_full) << "the peer was not held back";
    EXPECT_TRUE(all_sent);
    std::printf(
        "[ MEASURED ] peak resident memory %ld kB before the feed, %ld kB after %u beacons "
        "(%d turns found the queue full)\n",
        memory_before, peak_memory_kb(), BEACONS, turns_full);
}

// A worker that waits for room in a full queue ends at once when stopped.
TEST(LiveFeed, AStopWakesAWorkerWaitingForRoom) {
    const Bytes stream = numbered_beacons(100);
    FakePeer peer([&](TcpSocket& conn) {
        try_send(conn, stream);
        wait_for_close(conn);
    });
    LiveFeed feed(4);
    feed.start({.protocol = FeedProtocol::kiss, .host = "127.0.0.1", .port = peer.port()});
    ASSERT_TRUE(eventually([&] { return feed.pending() == 4; }));
    feed.stop();  // a worker that missed the wake would hang here
    EXPECT_TRUE(feed.idle());
    EXPECT_EQ(feed.pending(), 4u);
    EXPECT_FALSE(feed.try_take().has_value());
}

}  // namespace
}  // namespace talvori::test
