// The network archive read back: beacons of a range with the stations that heard them.
#include "network_query.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "network_fixture.hpp"
#include "network_upload.hpp"
#include "outbox.hpp"

namespace talvori {
namespace {

using test::beacon_frame;
using ::testing::ElementsAre;
using ::testing::Field;

constexpr std::int64_t T0 = 1'788'220'800'000;  // 2026-09-01 00:00:00 UTC

TEST(NetworkQuery, BeaconsOfARangeNameTheirStations) {
    test::NetworkFixture station;
    station.queue({beacon_frame(T0, 600, 7901), beacon_frame(T0 + 86'400'000, 700),
                   test::foreign_frame(T0 + 5)});
    std::vector<OutboxEntry> batch = Outbox(station.file, "network").due(T0, 10);
    PgConnection db(station.url, nullptr);
    NetworkUploader uploader(db);
    uploader.upload(batch);
    for (OutboxEntry& e : batch) {
        e.station = "PU5ABC";
        e.received_ms += 40;
    }
    uploader.upload(std::span(batch).first(1));

    const std::vector<NetworkBeacon> day = network_beacons(db, T0, T0 + 86'400'000);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].first_ms, T0);
    EXPECT_EQ(day[0].uptime_sec, 600);
    EXPECT_EQ(day[0].battery_mv, 7901);
    EXPECT_EQ(day[0].receptions, 2);
    EXPECT_THAT(day[0].stations, ElementsAre("PU5ABC", "PY2XYZ"));
    EXPECT_THAT(network_beacons(db, T0, T0 + 2 * 86'400'000),
                ElementsAre(Field(&NetworkBeacon::uptime_sec, 600),
                            Field(&NetworkBeacon::uptime_sec, 700)));
    EXPECT_TRUE(network_beacons(db, T0 + 1, T0 + 86'400'000).empty());
}

}  // namespace
}  // namespace talvori
