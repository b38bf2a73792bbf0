// The sync of a station's outbox into the network archive: values kept exactly, every beacon
// and reception stored once whatever is sent twice, the queue emptied only after the commit,
// and a backlog drained across a server restart.
#include "pg_forwarder.hpp"

#include <gtest/gtest.h>

#include "fake_peer.hpp"
#include "hex.hpp"
#include "outbox.hpp"
#include "pg_client.hpp"
#include "pg_environment.hpp"
#include "pg_fixture.hpp"

namespace talvori {
namespace {

using test::beacon_frame;
using test::eventually;
using test::foreign_frame;

constexpr std::int64_t T0 = 1'788'220'800'000;  // 2026-09-01 00:00:00 UTC

class NetworkSyncTest : public ::testing::Test, protected test::PgFixture {
  protected:
    PgConfig options() const {
        return {.url = url,
                .archive_path = file,
                .batch_size = 1000,
                .idle_poll = std::chrono::milliseconds(20),
                .retry_first = std::chrono::milliseconds(20),
                .retry_longest = std::chrono::milliseconds(200)};
    }
    OutboxCounts counts() { return Outbox(file, PG_DESTINATION).counts(); }
    // count beacons of one boot, step_ms apart from T0, queued for the network.
    void queue_beacons(int count, std::int64_t step_ms) {
        std::vector<DecodedFrame> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back(beacon_frame(T0 + i * step_ms, static_cast<std::uint32_t>(600 + i)));
        queue(frames);
    }
};

TEST_F(NetworkSyncTest, ReceptionsArriveWithTheirValuesAndBeaconsOnce) {
    // One beacon heard through both clients, a second beacon, a foreign frame; the last
    // reception of the month goes to its month's partition.
    queue({beacon_frame(T0 + 1, 600, 7901, "AGWPE"), beacon_frame(T0 + 2, 600, 7901, "KISS"),
           beacon_frame(T0 - 1, 660, 7850, "rec.kss", TimeOrigin::recorded),
           foreign_frame(T0 + 3)});
    EXPECT_EQ(drain_pg_outbox(options()), 4);
    EXPECT_EQ(counts().pending, 0);
    EXPECT_EQ(counts().sent, 4);

    EXPECT_EQ(scalar("SELECT count(*) FROM beacons"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM samples"), "18");
    EXPECT_EQ(scalar("SELECT count(*) FROM receptions_2026_08"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM receptions_2026_09"), "3");
    EXPECT_EQ(scalar("SELECT string_agg(source, ',' ORDER BY received_at) FROM receptions "
                     "WHERE beacon_ref = (SELECT id FROM beacons WHERE uptime_sec = 600)"),
              "AGWPE,KISS");
    EXPECT_EQ(scalar("SELECT format('%s %s %s %s %s %s %s %s', bootcount, beacon_id, beacon_type,"
                     " battery_mv, rssi, cmd_heard, eps_mask, "
                     "(extract(epoch FROM first_at) * 1000)::bigint) "
                     "FROM beacons WHERE uptime_sec = 660"),
              "12 7 1 7850 85 3 5 " + std::to_string(T0 - 1));
    EXPECT_EQ(scalar("SELECT format('%s %s %s', time_sec, gss_a, illum_2) FROM samples "
                     "WHERE sample_num = 9 AND beacon_ref = "
                     "(SELECT id FROM beacons WHERE uptime_sec = 660)"),
              "659 1008 8");
    EXPECT_EQ(scalar("SELECT format('%s %s %s', time_origin, s.name, "
                     "upper(regexp_replace(encode(raw, 'hex'), '(..)(?!$)', '\\1 ', 'g'))) "
                     "FROM receptions r JOIN stations s ON s.id = r.station_ref "
                     "WHERE beacon_ref IS NULL"),
              "0 PY2XYZ " + to_hex(foreign_frame(0).raw_input_bytes));
    EXPECT_EQ(scalar("SELECT stations FROM beacon_values WHERE uptime_sec = 600"), "PY2XYZ");
}

// A batch whose commit answer was lost is sent again: its key makes every row stored once.
// A second station hearing the same beacon adds its reception, not a beacon.
TEST_F(NetworkSyncTest, SendingAgainOrFromAnotherStationStoresNothingTwice) {
    const std::vector<OutboxEntry> batch = [&] {
        queue({beacon_frame(T0, 600), beacon_frame(T0 + 60'000, 660), foreign_frame(T0 + 1)});
        return Outbox(file, PG_DESTINATION).due(T0, 10);
    }();
    PgConnection db(url, nullptr);
    PgClient uploader(db);
    EXPECT_EQ(uploader.upload(batch), 3);
    EXPECT_EQ(uploader.upload(batch), 0);

    std::vector<OutboxEntry> heard_elsewhere = batch;
    for (OutboxEntry& e : heard_elsewhere) {
        e.station = "PU5ABC";
        e.received_ms += 250;
    }
    EXPECT_EQ(uploader.upload(heard_elsewhere), 3);
    EXPECT_EQ(scalar("SELECT count(*) FROM beacons"), "2");
    EXPECT_EQ(scalar("SELECT count(*) FROM samples"), "18");
    EXPECT_EQ(scalar("SELECT count(*) FROM receptions"), "6");
    EXPECT_EQ(scalar("SELECT stations FROM beacon_values WHERE uptime_sec = 660"), "PU5ABC,PY2XYZ");
}

// A server without the database, or no server at all on the port: everything stays queued, the
// reason is told, and the state's pending count is still the outbox's own.
TEST_F(NetworkSyncTest, AnUnreachableServerLeavesEverythingQueuedAndIsTold) {
    queue({beacon_frame(T0, 600), beacon_frame(T0 + 1000, 610), foreign_frame(T0 + 2000)});
    const test::RefusingPort closed;
    const std::pair<std::string, std::string> cases[] = {
        {test::pg_server().url("no_such_database"), "no_such_database"},
        {"postgresql://postgres@127.0.0.1:" + std::to_string(closed.port()) + "/talvori",
         "refused"}};
    for (const auto& [where, reason] : cases) {
        SCOPED_TRACE(where);
        PgConfig o = options();
        o.url = where;
        EXPECT_THROW(drain_pg_outbox(o), PgError);

        PgForwarder sync(o);
        sync.start();
        ASSERT_TRUE(eventually([&] { return !sync.state().last_error.empty(); }));
        const PgStatus state = sync.state();
        EXPECT_NE(state.last_error.find(reason), std::string::npos) << state.last_error;
        EXPECT_FALSE(state.connected);
        EXPECT_EQ(state.pending, 3);
        sync.stop();
        EXPECT_FALSE(sync.state().running);
    }
    EXPECT_EQ(counts().pending, 3);
}

// The server goes down in the middle of a backlog and comes back: the worker retries on its
// own, and the archive ends with every reception exactly once.
TEST_F(NetworkSyncTest, ServerRestartMidSyncLosesNothingAndStoresNothingTwice) {
    constexpr int FRAMES = 20'000;
    queue_beacons(FRAMES, 1000);

    PgForwarder sync(options());
    sync.start();
    ASSERT_TRUE(eventually([&] { return sync.state().sent > 0; }));
    test::pg_server().stop();
    ASSERT_TRUE(eventually([&] { return !sync.state().last_error.empty(); }));
    EXPECT_GT(sync.state().pending, 0);
    test::pg_server().start();
    ASSERT_TRUE(eventually([&] { return sync.state().pending == 0 && sync.state().connected; }));
    sync.stop();

    EXPECT_EQ(counts().sent, FRAMES);
    EXPECT_EQ(scalar("SELECT count(*) FROM receptions"), std::to_string(FRAMES));
    EXPECT_EQ(scalar("SELECT count(*) FROM beacons"), std::to_string(FRAMES));
    EXPECT_EQ(scalar("SELECT count(*) FROM samples"), std::to_string(9 * FRAMES));
}

// A station that was offline for long: 100,000 receptions waiting in its file catch up.
TEST_F(NetworkSyncTest, ALargeBacklogCatchesUp) {
    constexpr int FRAMES = 100'000;
    queue_beacons(FRAMES, 100);
    PgForwarder sync(options());
    sync.start();
    ASSERT_TRUE(eventually([&] { return sync.state().pending == 0 && sync.state().sent > 0; },
                           std::chrono::minutes(5)));
    sync.stop();
    EXPECT_EQ(counts().sent, FRAMES);
    EXPECT_EQ(scalar("SELECT count(*) FROM receptions"), std::to_string(FRAMES));
}

}  // namespace
}  // namespace talvori
