// What the archive keeps: history across a reopening, one beacon per transmission however often
// it is heard, one reception per (station, time, bytes), recorded times and their origin.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "archive_fixture.hpp"
#include "archive_reader.hpp"
#include "archive_writer.hpp"
#include "schema.hpp"
#include "small_tmpfs.hpp"

namespace talvori {
namespace {

using test::beacon_frame;
using test::foreign_frame;
using ::testing::ElementsAre;
using ::testing::Field;

class ArchiveStore : public ::testing::Test, protected test::ArchiveFixture {};

TEST_F(ArchiveStore, AReopenedArchiveHoldsEveryCommittedBeaconWithItsValuesAndSamples) {
    const DecodedFrame heard = beacon_frame(1'000'000, 5000, 7912);
    {
        ArchiveWriter w(file, "PY2XYZ");
        w.add(heard);
        w.add(foreign_frame(1'000'500));
        w.commit();
        w.add(beacon_frame(1'001'000, 5010));  // never committed
    }
    ArchiveReader r(file);
    EXPECT_EQ(r.reception_count(), 2);
    const auto rows = r.beacons({});
    ASSERT_EQ(rows.size(), 1u);
    const BeaconTelemetry& t = *heard.telemetry;
    EXPECT_EQ(rows[0], (BeaconRow{.row_id = rows[0].row_id,
                                  .time_ms = 1'000'000,
                                  .beacon_id = t.beacon_id,
                                  .beacon_type = t.beacon_type,
                                  .bootcount = t.bootcount,
                                  .uptime_sec = 5000,
                                  .battery_mv = 7912,
                                  .rssi = t.rssi,
                                  .cmd_heard = t.cmd_heard,
                                  .eps_mask = 5,
                                  .receptions = 1}));
    EXPECT_EQ(r.samples(rows[0].row_id), t.samples);
    const auto receptions = r.receptions({});
    ASSERT_EQ(receptions.size(), 2u);
    EXPECT_EQ(receptions[0].raw, heard.raw_input_bytes);
    EXPECT_EQ(receptions[1].beacon_row_id, std::nullopt);  // the foreign frame
    EXPECT_EQ(receptions[1].source, "KISS");
}

TEST_F(ArchiveStore, TheSameBeaconFromTwoSourcesIsOneBeaconWithTwoReceptionsAtItsEarliestTime) {
    ArchiveWriter w(file, "PY2XYZ");
    EXPECT_TRUE(w.add(beacon_frame(2000, 700, 7900, "KISS-TCP")));
    EXPECT_TRUE(w.add(beacon_frame(1990, 700, 7900, "AGWPE")));
    w.commit();
    ArchiveWriter other_station(file, "PU1ABC");
    EXPECT_TRUE(other_station.add(beacon_frame(2000, 700, 7900, "KISS-TCP")));
    other_station.commit();

    ArchiveReader r(file);
    EXPECT_THAT(r.beacons({}), ElementsAre(AllOf(Field(&BeaconRow::time_ms, 1990),
                                                 Field(&BeaconRow::receptions, 3))));
    EXPECT_EQ(r.reception_count(), 3);
}

TEST_F(ArchiveStore, ARecordingImportedTwiceIsStoredOnceWithItsRecordedTimes) {
    const std::vector<DecodedFrame> recording = {
        beacon_frame(1'700'000'000'123, 100, 7900, "KSS:a.kss:#1", TimeOrigin::recorded),
        beacon_frame(1'700'000'010'456, 110, 7900, "KSS:a.kss:#2", TimeOrigin::recorded)};
    for (int import = 0; import < 2; ++import) {
        ArchiveWriter w(file, "PY2XYZ");
        std::size_t stored = 0;
        for (const DecodedFrame& f : recording) stored += w.add(f).has_value();
        w.commit();
        EXPECT_EQ(stored, import == 0 ? 2u : 0u);
    }
    ArchiveReader r(file);
    EXPECT_THAT(r.receptions({}),
                ElementsAre(AllOf(Field(&ReceptionRow::received_ms, 1'700'000'000'123),
                                  Field(&ReceptionRow::time_origin, TimeOrigin::recorded)),
                            Field(&ReceptionRow::received_ms, 1'700'000'010'456)));
}

TEST_F(ArchiveStore, RangesIncludeBothEndsAndDecimationKeepsMinMaxPerColumnWithoutRssiZero) {
    {
        ArchiveWriter w(file, "PY2XYZ");
        for (int i = 0; i < 10; ++i) {
            DecodedFrame f = beacon_frame(i * 1000, static_cast<std::uint32_t>(i), 7000 + i);
            f.telemetry->rssi = i == 3 ? 0 : static_cast<std::uint8_t>(80 + i);
            w.add(f);
        }
        w.commit();
    }
    ArchiveReader r(file);
    EXPECT_EQ(r.beacons({.from_ms = 2000, .to_ms = 4000}).size(), 3u);
    EXPECT_EQ(r.beacon_span()->to_ms, 9000);

    // Two columns of five seconds: beacons 0..4 and 5..9; the third is empty.
    const auto b = r.decimate({.from_ms = 0, .to_ms = 14'999}, 3);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].beacons, 5);
    EXPECT_EQ(b[0].first_ms, 0);
    EXPECT_EQ(b[0].last_ms, 4000);
    EXPECT_EQ(b[0].battery_mv.min, 7000);
    EXPECT_EQ(b[0].battery_mv.max, 7004);
    EXPECT_EQ(b[0].rssi.count, 4);  // the beacon with RSSI 0 has none
    EXPECT_EQ(b[1].start_ms, 5000);
    EXPECT_EQ(b[1].uptime_sec.max, 9);
    EXPECT_EQ(b[2].beacons, 0);
}

TEST_F(ArchiveStore, ADamagedOrForeignFileIsRefusedWithOneLineReason) {
    std::ofstream(file) << std::string(8192, 'x');
    try {
        ArchiveWriter w(file, "PY2XYZ");
        FAIL() << "a damaged file was opened";
    } catch (const ArchiveError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("not a database"));
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
    EXPECT_THROW(ArchiveReader{dir.path() / "missing.sqlite"}, ArchiveError);
}

TEST(ArchiveRefusal, AReadOnlyOrFullDiskRefusesTheArchiveWithOneLineReason) {
    for (const auto how : {test::Refusal::read_only, test::Refusal::full}) {
        test::SmallTmpfs fs("2m");
        if (!fs.mount_error().empty()) GTEST_SKIP() << fs.mount_error();
        ASSERT_TRUE(fs.refuse(how));
        EXPECT_THROW(ArchiveWriter(fs.dir() / "archive.sqlite", "PY2XYZ"), ArchiveError);
    }
}

TEST(ArchiveRefusal, ADiskThatFillsUpFailsTheOpenBatchWhole) {
    test::SmallTmpfs fs("2m");
    if (!fs.mount_error().empty()) GTEST_SKIP() << fs.mount_error();
    const auto file = fs.dir() / "archive.sqlite";
    ArchiveWriter w(file, "PY2XYZ");
    w.add(beacon_frame(1000, 1));
    w.commit();
    ASSERT_TRUE(fs.refuse(test::Refusal::full));
    // Pages already allocated may take a few beacons; a long batch overflows them.
    EXPECT_THROW(
        {
            for (std::uint32_t i = 2; i < 5000; ++i) w.add(beacon_frame(i * 1000, i));
            w.commit();
        },
        ArchiveError);
    EXPECT_FALSE(w.in_batch());
    EXPECT_EQ(ArchiveReader(file).beacon_count(), 1);
}

}  // namespace
}  // namespace talvori
