// The network archive read back: beacons of a range with the stations that heard them.
#include "pg_query.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "beacon_history.hpp"
#include "outbox.hpp"
#include "pg_client.hpp"
#include "pg_fixture.hpp"

namespace talvori {
namespace {

using test::beacon_frame;
using ::testing::ElementsAre;
using ::testing::Field;

constexpr std::int64_t T0 = 1'788'220'800'000;  // 2026-09-01 00:00:00 UTC

TEST(NetworkQuery, BeaconsOfARangeNameTheirStations) {
    test::PgFixture station;
    station.queue({beacon_frame(T0, 600, 7901), beacon_frame(T0 + 86'400'000, 700),
                   test::foreign_frame(T0 + 5)});
    std::vector<OutboxEntry> batch = Outbox(station.file, "network").due(T0, 10);
    PgConnection db(station.url, nullptr);
    PgClient uploader(db);
    uploader.upload(batch);
    for (OutboxEntry& e : batch) {
        e.station = "PU5\nABC";  // a name may hold anything
        e.received_ms += 40;
    }
    uploader.upload(std::span(batch).first(1));

    const std::vector<PgBeacon> day = pg_beacons(db, T0, T0 + 86'400'000);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].first_ms, T0);
    EXPECT_EQ(day[0].uptime_sec, 600);
    EXPECT_EQ(day[0].battery_mv, 7901);
    EXPECT_EQ(day[0].receptions, 2);
    EXPECT_THAT(day[0].stations, ElementsAre("PU5\nABC", "PY2XYZ"));
    EXPECT_THAT(pg_beacons(db, T0, T0 + 2 * 86'400'000),
                ElementsAre(Field(&PgBeacon::uptime_sec, 600), Field(&PgBeacon::uptime_sec, 700)));
    EXPECT_TRUE(pg_beacons(db, T0 + 1, T0 + 86'400'000).empty());
}

// The history page's network view: two passes an hour apart, the first heard by two stations.
TEST(NetworkQuery, TheNetworkHistoryNamesTheStationsOfEachPass) {
    test::PgFixture station;
    station.queue({beacon_frame(T0, 600, 7901), beacon_frame(T0 + 30'000, 630, 7902),
                   beacon_frame(T0 + 3'600'000, 4200, 7800)});
    std::vector<OutboxEntry> batch = Outbox(station.file, "network").due(T0, 10);
    PgConnection db(station.url, nullptr);
    PgClient uploader(db);
    uploader.upload(batch);
    batch.resize(1);
    batch[0].station = "PU5ABC";
    batch[0].received_ms += 40;
    uploader.upload(batch);

    const auto history = open_beacon_history({"", station.url}, nullptr);
    const auto span = history->beacon_span();
    ASSERT_TRUE(span);
    EXPECT_EQ(span->from_ms, T0);
    EXPECT_EQ(span->to_ms, T0 + 3'600'000);
    const std::vector<StationPass> passes = history->passes({});
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0].pass.beacons, 2);
    EXPECT_EQ(passes[0].pass.receptions, 3);
    EXPECT_THAT(passes[0].stations, ElementsAre("PU5ABC", "PY2XYZ"));
    EXPECT_THAT(passes[1].stations, ElementsAre("PY2XYZ"));
    EXPECT_EQ(history->last_pass(), passes[1].pass);
    const std::vector<Bucket> buckets = history->decimate({T0, T0 + 3'600'000}, 2);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[0].beacons, 2);
    EXPECT_EQ(buckets[0].battery_mv.max, 7902);
    EXPECT_EQ(buckets[1].beacons, 1);
}

// The receptions are read by their time as well: a beacon heard just before midnight at the end
// of a month counts the stations that heard it in the next month's partition, and those whose
// clocks were hours behind in the month before.
TEST(NetworkQuery, ReceptionsAcrossAMonthBoundaryAreCounted) {
    constexpr std::int64_t OCT = T0 + 30 * 86'400'000LL;  // 2026-10-01 00:00:00 UTC
    constexpr std::int64_t HOUR = 3'600'000;
    test::PgFixture station;
    station.queue({beacon_frame(OCT - 100, 900)});
    std::vector<OutboxEntry> batch = Outbox(station.file, "network").due(OCT, 10);
    PgConnection db(station.url, nullptr);
    PgClient uploader(db);
    uploader.upload(batch);
    for (const auto& [name, ms] : {std::pair{"PU5ABC", OCT + 200}, {"PP1LATE", OCT - 20 * HOUR}}) {
        batch[0].station = name;
        batch[0].received_ms = ms;
        uploader.upload(batch);
    }
    ASSERT_EQ(
        station.scalar("SELECT count(*) FROM pg_inherits WHERE inhparent = 'receptions'::regclass"),
        "2");

    const auto last_hour = pg_beacons(db, OCT - HOUR, OCT);
    ASSERT_EQ(last_hour.size(), 1u);
    EXPECT_EQ(last_hour[0].first_ms, OCT - 100);
    EXPECT_EQ(last_hour[0].receptions, 3);
    EXPECT_THAT(last_hour[0].stations, ElementsAre("PP1LATE", "PU5ABC", "PY2XYZ"));
    EXPECT_TRUE(pg_beacons(db, OCT, OCT + HOUR).empty());
}

}  // namespace
}  // namespace talvori
