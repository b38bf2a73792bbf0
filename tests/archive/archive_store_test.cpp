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

// ArchiveFixture gives each test an archive path, file, inside a fresh temporary directory, dir.
class ArchiveStore : public ::testing::Test, protected test::ArchiveFixture {};

TEST_F(ArchiveStore, AReopenedArchiveHoldsEveryCommittedBeaconWithItsValuesAndSamples) {
    const DecodedFrame heard = beacon_frame(1'000'000, 5000, 7912);
    {
        // The frame added after the commit is dropped when the writer leaves this scope, so two
        // receptions remain: the beacon and the foreign frame.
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
    // row_id is taken from the result because the archive assigns it; every other field must match
    // the frame.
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
    // Receptions come back in the order they were stored; the foreign frame carries no beacon, so
    // it has no beacon row.
    EXPECT_EQ(receptions[1].beacon_row_id, std::nullopt);  // the foreign frame
    EXPECT_EQ(receptions[1].source, "KISS");
}

TEST_F(ArchiveStore, TheSameBeaconFromTwoSourcesIsOneBeaconWithTwoReceptionsAtItsEarliestTime) {
    // Same uptime and battery make one beacon; the other station's identical frame is a third
    // reception, since receptions are keyed by station too, and the beacon keeps the earliest
    // time, 1990.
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
    // The second import stores nothing because each (station, time, bytes) repeats, and
    // received_ms keeps the recorded time, not the time of the import.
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

TEST_F(ArchiveStore, EverySourceLabelReadsBackAsStoredWhateverNumberItEndsIn) {
    const std::vector<std::string> labels = {"KSS:a.kss:#12",
                                             "KSS:a.kss:#13",
                                             "AGWPE",
                                             "KISS:#0",
                                             "rec#007",
                                             "123",
                                             "",
                                             "n" + std::string(19, '9'),
                                             "n" + std::string(18, '9')};
    {
        ArchiveWriter w(file, "PY2XYZ");
        for (std::size_t i = 0; i < labels.size(); ++i)
            w.add(foreign_frame(static_cast<std::int64_t>(i), labels[i]));
        w.commit();
    }
    std::vector<std::string> read;
    // Labels must come back as the same text in insertion order; none of them is read as a number,
    // even with trailing digits or digit runs too long for an integer.
    for (const ReceptionRow& r : ArchiveReader(file).receptions({})) read.push_back(r.source);
    EXPECT_EQ(read, labels);
}

TEST_F(ArchiveStore, RangesIncludeBothEndsAndDecimationKeepsMinMaxPerColumnWithoutRssiZero) {
    {
        ArchiveWriter w(file, "PY2XYZ");
        for (int i = 0; i < 10; ++i) {
            // Beacons at 0 to 9000 ms with battery 7000 + i and RSSI 80 + i, except beacon 3,
            // whose RSSI is 0.
            DecodedFrame f = beacon_frame(i * 1000, static_cast<std::uint32_t>(i), 7000 + i);
            f.telemetry->rssi = i == 3 ? 0 : static_cast<std::uint8_t>(80 + i);
            w.add(f);
        }
        w.commit();
    }
    ArchiveReader r(file);
    // Both ends count: 2000, 3000 and 4000 ms give three beacons.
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
    // Five beacons but four RSSI values: a 0 RSSI counts as no value.
    EXPECT_EQ(b[0].rssi.count, 4);  // the beacon with RSSI 0 has none
    EXPECT_EQ(b[1].start_ms, 5000);
    EXPECT_EQ(b[1].uptime_sec.max, 9);
    EXPECT_EQ(b[2].beacons, 0);
}

// An archive as the first schema wrote it: the beacon's samples were rows of a table of their own.
void write_version_1_archive(const std::filesystem::path& file, const DecodedFrame& heard) {
    Database db(file);
    // Only migration 0 runs and the version is set to 1, so the file has the first schema; the
    // inserts below use that schema's columns by position.
    db.exec(archive_migration(0));
    db.exec("PRAGMA user_version = 1");
    db.exec(
        "INSERT INTO station (name) VALUES ('PY2XYZ'); INSERT INTO source (label) VALUES "
        "('AGWPE')");
    const BeaconTelemetry& t = *heard.telemetry;
    Statement beacon(db,
                     "INSERT INTO beacon (bootcount, uptime_sec, beacon_id, beacon_type, "
                     "battery_mv, rssi, cmd_heard, eps_mask, first_ms) "
                     "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    beacon.bind(1, t.bootcount).bind(2, t.uptime_sec).bind(3, t.beacon_id).bind(4, t.beacon_type);
    beacon.bind(5, t.battery_mv).bind(6, t.rssi).bind(7, t.cmd_heard).bind(8, t.eps_mask);
    beacon.bind(9, heard.rx_time.time_since_epoch().count()).run();
    Statement sample(db,
                     "INSERT INTO sample VALUES (1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    // Every sample goes in as its own row of the separate sample table that the current schema no
    // longer has.
    for (const SensorSample& x : t.samples) {
        sample.bind(1, x.sample_num).bind(2, x.time_sec).bind(3, x.gss_a).bind(4, x.gss_b);
        sample.bind(5, x.gss_c).bind(6, x.gss_d).bind(7, x.ess_x).bind(8, x.ess_y);
        sample.bind(9, x.illum[0]).bind(10, x.illum[1]).bind(11, x.illum[2]).run();
    }
    Statement reception(db, "INSERT INTO reception VALUES (1, 1, ?1, 0, 1, ?2, 1, ?3)");
    reception.bind(1, heard.rx_time.time_since_epoch().count());
    reception.bind(2, raw_key(heard.raw_input_bytes)).bind(3, heard.raw_input_bytes).run();
}

TEST_F(ArchiveStore, AVersion1ArchiveIsMigratedByItsWriterOrReaderAndKeepsItsBeacons) {
    const DecodedFrame old = beacon_frame(1'000'000, 5000);
    // Each pass rebuilds a version 1 file, so the migration runs once through the writer and once
    // through the reader alone.
    for (const bool writer_first : {true, false}) {
        SCOPED_TRACE(writer_first ? "writer" : "reader");
        std::filesystem::remove(file);
        write_version_1_archive(file, old);
        if (writer_first) {
            ArchiveWriter w(file, "PY2XYZ");
            EXPECT_FALSE(w.add(old)) << "the migrated reception key no longer matches";
            EXPECT_TRUE(w.add(beacon_frame(2'000'000, 6000)));
            w.commit();
        }
        ArchiveReader r(file);
        const auto rows = r.beacons({});
        ASSERT_EQ(rows.size(), writer_first ? 2u : 1u);
        // The migrated beacon keeps its time and its samples, now read back from the current
        // layout.
        EXPECT_EQ(rows[0].time_ms, 1'000'000);
        EXPECT_EQ(r.samples(rows[0].row_id), old.telemetry->samples);
        Database db(file, Database::Mode::read_only);
        EXPECT_EQ(query_int(db, "PRAGMA user_version"), ARCHIVE_SCHEMA_VERSION);
        // After either path the file is at the current version and the sample table is gone.
        EXPECT_EQ(query_int(db, "SELECT count(*) FROM sqlite_master WHERE name = 'sample'"), 0);
    }
}

// An archive of the version before the signal's quality was stored: its receptions keep no
// quality (NULL), the new ones from audio keep theirs, link frames none.
TEST_F(ArchiveStore, QualityColumnsAreAddedToAnArchiveOfThePreviousVersion) {
    constexpr int BEFORE_QUALITY = 2;
    {
        // Migrations up to but not including BEFORE_QUALITY are applied and one reception is
        // inserted directly, so it has no quality values.
        Database db(file);
        for (int v = 0; v < BEFORE_QUALITY; ++v) db.exec(archive_migration(v));
        db.exec("PRAGMA user_version = " + std::to_string(BEFORE_QUALITY));
        db.exec(
            "INSERT INTO station (name) VALUES ('PY2XYZ'); INSERT INTO source (label) VALUES "
            "('AGWPE'); INSERT INTO reception (station, received_ms, time_origin, source, "
            "raw_hash, raw) VALUES (1, 1000, 0, 1, 7, x'00')");
    }
    DecodedFrame audio = beacon_frame(2000, 600, 7900, "AUDIO:pass.wav");
    audio.quality = FrameQuality{.ebn0_db = 17.25,
                                 .level_dbfs = -9.5,
                                 .dc_offset = 0.01,
                                 .fixed_bits = 2,
                                 .decoder = "lp0.70/+0.00"};
    {
        ArchiveWriter w(file, "PY2XYZ");
        EXPECT_TRUE(w.add(audio));
        EXPECT_TRUE(w.add(beacon_frame(3000, 700, 7900, "KISS-TCP")));
        w.commit();
    }
    Database db(file, Database::Mode::read_only);
    EXPECT_EQ(query_int(db, "PRAGMA user_version"), ARCHIVE_SCHEMA_VERSION);
    Statement q(db,
                "SELECT ebn0_db, level_dbfs, dc_offset, fixed_bits, decoder FROM reception "
                "ORDER BY received_ms");
    // Ordered by time the rows are the old reception, the audio beacon and the KISS beacon; the
    // five quality columns are null exactly when there is no quality.
    for (const bool has_quality : {false, true, false}) {
        ASSERT_TRUE(q.step());
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(q.column_is_null(column), !has_quality) << column;
        if (!has_quality) continue;
        // Exact comparison holds because a double stored in the archive reads back as the same
        // value.
        EXPECT_EQ(q.column_double(0), 17.25);
        EXPECT_EQ(q.column_double(1), -9.5);
        EXPECT_EQ(q.column_double(2), 0.01);
        EXPECT_EQ(q.column_int(3), 2);
        EXPECT_EQ(q.column_text(4), "lp0.70/+0.00");
    }
}

TEST_F(ArchiveStore, ADamagedOrForeignFileIsRefusedWithOneLineReason) {
    // 8192 bytes of text are not an SQLite file, so opening must throw with a one-line reason.
    std::ofstream(file) << std::string(8192, 'x');
    try {
        ArchiveWriter w(file, "PY2XYZ");
        FAIL() << "a damaged file was opened";
    } catch (const ArchiveError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("not a database"));
        EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
    }
    // The reader throws on a missing file instead of creating it.
    EXPECT_THROW(ArchiveReader{dir.path() / "missing.sqlite"}, ArchiveError);
}

TEST(ArchiveRefusal, AReadOnlyOrFullDiskRefusesTheArchiveWithOneLineReason) {
    for (const auto how : {test::Refusal::read_only, test::Refusal::full}) {
        test::SmallTmpfs fs("2m");
        // Without the right to mount a tmpfs the test is skipped.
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
    // One beacon is committed before the disk is made full, so it must survive the failed batch.
    ASSERT_TRUE(fs.refuse(test::Refusal::full));
    // Pages already allocated may take a few beacons; a long batch overflows them.
    EXPECT_THROW(
        {
            for (std::uint32_t i = 2; i < 5000; ++i) w.add(beacon_frame(i * 1000, i));
            w.commit();
        },
        ArchiveError);
    // After the throw the writer is no longer in a batch, and the archive still holds only the
    // first beacon: the failed batch left nothing.
    EXPECT_FALSE(w.in_batch());
    EXPECT_EQ(ArchiveReader(file).beacon_count(), 1);
}

}  // namespace
}  // namespace talvori
