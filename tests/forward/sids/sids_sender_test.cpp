// The outbox worker against a scripted server, with the clock moved by hand: nothing waits.
#include "sids_sender.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "outbox_fixture.hpp"
#include "sids_request.hpp"

namespace talvori {
namespace {

using test::created;
using test::Reply;
using test::ScriptedHttpServer;
using test::T0;
using test::timestamps_seen;
using ::testing::ElementsAre;

class SidsSenderTest : public ::testing::Test, protected test::OutboxFixture {};

TEST_F(SidsSenderTest, A201MarksSentAndA400FailsTheEntryWithTheBodyButNotTheQueue) {
    queue_beacons(3, T0);
    int n = 0;
    ScriptedHttpServer server([&](const auto&) {
        return ++n == 2 ? Reply{.status = 400, .body = "frame: invalid"} : created();
    });
    SidsClient client(server.url(), station);
    SidsSender worker(file, client, clock);
    EXPECT_EQ(worker.run_due(), std::nullopt);  // nothing left pending
    EXPECT_EQ(server.request_count(), 3u);
    const OutboxCounts c = worker.counts();
    EXPECT_EQ(c.sent, 2);
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(c.pending, 0);
    Outbox outbox(file, "sids");
    const auto failed = outbox.failed_entries();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].received_ms, T0 + 1000);
    EXPECT_EQ(failed[0].last_error, "HTTP 400: frame: invalid");
    EXPECT_EQ(worker.last_error(), "HTTP 400: frame: invalid");

    // Retried by hand, it goes again, and only it.
    EXPECT_EQ(worker.retry_failed(), 1);
    worker.run_due();
    EXPECT_EQ(server.request_count(), 4u);
    EXPECT_EQ(worker.counts().sent, 3);
}

// A server error or a refused connection rests the whole link for a growing, jittered wait;
// nothing is sent before it has passed, and the entry goes again afterwards.
TEST_F(SidsSenderTest, TemporaryFailuresRetryAfterGrowingWaits) {
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused connection" : "HTTP 500");
        test::TempDir other;
        file = other.path() / "archive.sqlite";
        now = T0;
        queue_beacons(2, T0);
        int failures_left = 4;
        ScriptedHttpServer server(
            [&](const auto&) { return failures_left-- > 0 ? Reply{.status = 500} : created(); },
            !refuse);
        SidsClient client(server.url(), station);
        SidsSender worker(file, client, clock, 7);
        std::int64_t previous_wait = 0;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const std::optional<std::int64_t> next = worker.run_due();
            ASSERT_TRUE(next);
            const std::int64_t wait = *next - now;
            EXPECT_GT(wait, previous_wait);
            if (attempt == 0) {
                EXPECT_GE(wait, 5000);
                EXPECT_LT(wait, 6250);
            }
            previous_wait = wait;
            now = *next - 1;  // a millisecond early: nothing goes
            const std::size_t seen = server.request_count();
            EXPECT_EQ(worker.run_due(), next);
            EXPECT_EQ(server.request_count(), seen);
            now = *next;
        }
        EXPECT_EQ(Outbox(file, "sids").due(now, 1).at(0).attempts, 4);
        if (refuse) {
            failures_left = 0;
            server.open();
        }
        EXPECT_EQ(worker.run_due(), std::nullopt);
        EXPECT_EQ(worker.counts().sent, 2);
        EXPECT_EQ(timestamps_seen(server).back(), "2026-09-06T14:03:24.560Z");
    }
}

// Retry-After is honoured up to the back-off's longest wait, 10 minutes.
TEST_F(SidsSenderTest, A429WaitsWhatRetryAfterSaysUpToTenMinutes) {
    for (const auto& [retry_after, wait] :
         {std::pair<const char*, std::int64_t>{"120", 120000}, {"100000000", 600000}}) {
        SCOPED_TRACE(retry_after);
        test::TempDir other;
        file = other.path() / "archive.sqlite";
        now = T0;
        queue_beacons(1, T0);
        bool limited = true;
        ScriptedHttpServer server([&](const auto&) {
            return std::exchange(limited, false)
                       ? Reply{.status = 429, .headers = {{"Retry-After", retry_after}}}
                       : created();
        });
        SidsClient client(server.url(), station);
        SidsSender worker(file, client, clock);
        EXPECT_EQ(worker.run_due(), T0 + wait);
        now += wait;
        EXPECT_EQ(worker.run_due(), std::nullopt);
        EXPECT_EQ(worker.counts().sent, 1);
    }
}

// A far wait stored by an earlier run ends within 10 minutes of the next start.
TEST_F(SidsSenderTest, AStoredWaitBeyondTenMinutesIsCut) {
    const std::vector<std::int64_t> ids = queue_beacons(1, T0);
    Outbox(file, std::string(SIDS_DESTINATION)).mark_retry(ids, T0 + 100000000000, "HTTP 503");
    ScriptedHttpServer server([](const auto&) { return created(); });
    SidsClient client(server.url(), station);
    SidsSender worker(file, client, clock);
    EXPECT_EQ(worker.run_due(), T0 + 600000);
    now += 600000;
    EXPECT_EQ(worker.run_due(), std::nullopt);
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(SidsSenderTest, AServerThatNeverAnswersTimesOutAndIsTriedAgain) {
    queue_beacons(1, T0);
    bool hang = true;
    ScriptedHttpServer server(
        [&](const auto&) { return std::exchange(hang, false) ? Reply{.hang = true} : created(); });
    SidsClient client(
        server.url(), station,
        {.connect = std::chrono::seconds(5), .total = std::chrono::milliseconds(300)});
    SidsSender worker(file, client, clock);
    const std::optional<std::int64_t> next = worker.run_due();
    ASSERT_TRUE(next);
    EXPECT_NE(worker.last_error().find("imeout"), std::string::npos) << worker.last_error();
    now = *next;
    EXPECT_EQ(worker.run_due(), std::nullopt);
    EXPECT_EQ(worker.counts().sent, 1);
    EXPECT_EQ(server.request_count(), 2u);
}

// An hour without the server while 500 beacons arrive, then it is back: each beacon is
// delivered once, in the order it was heard.
TEST_F(SidsSenderTest, AnHourDownThenEveryBeaconOnceInReceptionOrder) {
    ScriptedHttpServer server([](const auto&) { return created(); }, false);
    SidsClient client(server.url(), station);
    SidsSender worker(file, client, clock);
    constexpr int BEACONS = 500, ARRIVALS = 10;
    std::optional<std::int64_t> next;
    for (int i = 0; i < ARRIVALS; ++i) {
        queue_beacons(BEACONS / ARRIVALS, now);
        next = worker.run_due();
        ASSERT_TRUE(next);
        now += 6 * 60 * 1000;  // six minutes until the next arrivals
    }
    server.open();
    // Back-off is at most ten minutes: the queue drains within that.
    now = std::max(now, *next);
    EXPECT_EQ(worker.run_due(), std::nullopt);
    EXPECT_EQ(worker.counts().sent, BEACONS);
    const std::vector<std::string> seen = timestamps_seen(server);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(BEACONS));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());  // no repeats
    EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace talvori
