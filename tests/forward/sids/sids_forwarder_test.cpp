// The forwarding thread behind its facade: start, wake, settle, stop.
#include "sids_forwarder.hpp"

#include <gtest/gtest.h>

#include <future>

#include "outbox_fixture.hpp"

namespace talvori {
namespace {

using test::created;
using test::Reply;
using test::ScriptedHttpServer;
using test::T0;

// Each test gets the fixture's fresh archive and its clock moved by hand.
class SidsForwarderTest : public ::testing::Test, protected test::OutboxFixture {};

// A default station has no NORAD ID, so start refuses and the URL is never used.
TEST_F(SidsForwarderTest, DoesNotStartWithoutANoradId) {
    SidsForwarder forwarder(file);
    EXPECT_EQ(forwarder.start({.url = "http://127.0.0.1:9/", .station = {}}),
              SidsRefusal::no_norad_id);
    EXPECT_FALSE(forwarder.status().running);
}

TEST_F(SidsForwarderTest, SendsWhatIsQueuedWhenWokenAndTellsTheCounts) {
    // Answers 400 to any body without a frame field, so five sent entries also show each post
    // carried its frame.
    ScriptedHttpServer server([](const test::SeenRequest& r) {
        return r.body.find("frame=") != std::string::npos ? created() : Reply{.status = 400};
    });
    queue_beacons(2, T0);
    SidsForwarder forwarder(file, clock);
    ASSERT_EQ(forwarder.start({.url = server.url(), .station = station}), std::nullopt);
    // This settle covers the two beacons queued before start; the three queued next go only after
    // wake().
    ASSERT_TRUE(forwarder.wait_settled(std::chrono::seconds(10)));
    queue_beacons(3, T0 + 60000);
    forwarder.wake();
    ASSERT_TRUE(forwarder.wait_settled(std::chrono::seconds(10)));
    const SidsStatus status = forwarder.status();
    EXPECT_TRUE(status.running);
    EXPECT_EQ(status.counts.sent, 5);
    EXPECT_EQ(status.counts.pending, 0);
    EXPECT_EQ(status.last_error, "");
}

TEST_F(SidsForwarderTest, StopEndsARequestThatHangsAndKeepsItsEntryPending) {
    ScriptedHttpServer server([](const auto&) { return Reply{.hang = true}; });
    queue_beacons(1, T0);
    SidsForwarder forwarder(file, clock);
    ASSERT_EQ(forwarder.start({.url = server.url(), .station = station}), std::nullopt);
    ASSERT_TRUE(server.wait_for_requests(1));
    auto stopped = std::async(std::launch::async, [&] { forwarder.stop(); });
    // Far below the 30 s time-out: the stop ended the request (bench/sids_forward measures it).
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(forwarder.status().running);
    // The ended request is neither sent nor counted as an attempt; due(now, 1) returns that one
    // entry.
    EXPECT_EQ(counts().pending, 1);
    EXPECT_EQ(Outbox(file, "sids").due(now, 1).at(0).attempts, 0);
}

}  // namespace
}  // namespace talvori
