// The command line's network archive actions, run as the built program.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "beacon_builder.hpp"
#include "child_process.hpp"
#include "kiss.hpp"
#include "pg_connection.hpp"
#include "pg_environment.hpp"
#include "pg_schema.hpp"
#include "recording.hpp"
#include "sky.hpp"
#include "temp_dir.hpp"
#include "test_support.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

// On a new database the schema is created at version 2, and a second run finds it current. A
// database that does not exist makes the run exit with 1 and shows the server's error.
TEST(NetworkCli, ArchiveInitCreatesThenFindsTheSchemaCurrent) {
    // create_database returns the URL of a newly made database on the test server.
    const std::string url = test::pg_server().create_database("cli_init");
    auto r = test::run_process(TALVORI_EXE, {"--archive-init", url});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "[+] Network archive schema created (version 2)\n");
    r = test::run_process(TALVORI_EXE, {"--archive-init", url});
    EXPECT_EQ(r.out, "[+] Network archive schema is current (version 2)\n");

    // url("missing") names a database that was never created.
    r = test::run_process(TALVORI_EXE, {"--archive-init", test::pg_server().url("missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.starts_with("[-] cannot connect to the network archive: ")) << r.out;
    EXPECT_NE(r.out.find("\"missing\" does not exist"), std::string::npos) << r.out;
}

// A pass of 42 beacons, 14 s apart, cut into the recordings (.kss: a time-stamp frame before
// each beacon frame) of stations that heard parts of it: beacons [first, last) of the pass.
class StationRecordings {
  public:
    static constexpr std::int64_t AOS_MS = 1'788'703'402'641;  // 2026-09-06T14:03:22.641Z

    // Writes beacons [first, last) as a .kss file in the temporary directory and returns its path.
    // For example, first 18 and last 42 gives 24 beacons, and equal bounds give an empty file.
    std::string write(const std::string& name, std::size_t first, std::size_t last) {
        Bytes content;
        for (std::size_t i = first; i < last; ++i) {
            // Milliseconds since the Unix epoch, 14 s per beacon: beacon 18 is AOS_MS + 252'000.
            std::int64_t ms = AOS_MS + static_cast<std::int64_t>(i) * 14'000;
            Bytes count(8);
            // Stores ms big-endian: b = 7 gets the lowest byte, and each step shifts the next byte
            // down.
            for (int b = 7; b >= 0; --b, ms >>= 8) count[static_cast<std::size_t>(b)] = ms & 0xFF;
            // Beacon i < 42 fits the byte id. The uptime grows by 14 s per beacon, in step with
            // the timestamp.
            tools::BeaconValues v{.beacon_id = static_cast<std::uint8_t>(i),
                                  .bootcount = 1,
                                  .battery_mv = 7950,
                                  .uptime_sec = static_cast<std::uint32_t>(17545 + i * 14)};
            for (const Bytes& frame :
                 {kiss_frame(KSS_TIMESTAMP_CMD, count),
                  kiss_frame(0, tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(v)))})
                content.insert(content.end(), frame.begin(), frame.end());
        }
        // Recordings live in dir_, so they last as long as this object.
        const std::string path = (dir_.path() / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()),
                   static_cast<std::streamsize>(content.size()));
        return path;
    }
    // Only a path inside dir_; the program creates the archive.
    std::string archive(const std::string& name) { return (dir_.path() / name).string(); }

  private:
    test::TempDir dir_;
};

// Runs one query on its own connection and returns the first column of the first row as text, so
// counts are compared as strings.
std::string scalar(const std::string& url, const std::string& sql) {
    PgConnection db(url, nullptr);
    return db.exec(sql).text(0, 0);
}

// Three stations sync their overlapping recordings at once: S1 heard beacons 0-23, S2 18-41 and
// S3 10-29 of the pass.
TEST(NetworkCli, ThreeStationsAtOnceStoreEveryBeaconAndReceptionOnce) {
    const std::string url = test::pg_server().create_database("cli_three");
    // The schema must exist before the stations sync.
    ASSERT_EQ(test::run_process(TALVORI_EXE, {"--archive-init", url}).status, 0);
    StationRecordings rec;
    const struct {
        const char* station;
        std::size_t first, last;
    } stations[] = {{"S1", 0, 24}, {"S2", 18, 42}, {"S3", 10, 30}};
    std::vector<std::unique_ptr<test::ChildProcess>> children;
    for (const auto& s : stations) {
        // All three children start before any is waited for, so their syncs run at the same time.
        children.push_back(std::make_unique<test::ChildProcess>(std::vector<std::string>{
            TALVORI_EXE, "--kss", rec.write(std::string(s.station) + ".kss", s.first, s.last),
            "--archive", rec.archive(std::string(s.station) + ".sqlite"), "--station", s.station,
            "--network-archive", url}));
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto status = children[i]->wait_exit(std::chrono::seconds(60));
        children[i]->finish_output();
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 0) << children[i]->out() << children[i]->err();
        // Each station reports syncing exactly the receptions it heard, whether or not another
        // station stored the beacon first.
        const std::size_t heard = stations[i].last - stations[i].first;
        EXPECT_NE(children[i]->out().find("[+] Network archive: " + std::to_string(heard) +
                                          " receptions synced\n"),
                  std::string::npos)
            << children[i]->out();
    }
    // Overlapping beacons are stored once: all of 0-41, and nothing more.
    EXPECT_EQ(scalar(url, "SELECT count(*) FROM beacons"), "42");
    // Every reception is kept: 24 + 24 + 20.
    EXPECT_EQ(scalar(url, "SELECT count(*) FROM receptions"), "68");
    EXPECT_EQ(scalar(url,
                     "SELECT string_agg(name || ':' || n, ',' ORDER BY name) FROM "
                     "(SELECT s.name, count(*) n FROM receptions r "
                     "JOIN stations s ON s.id = r.station_ref GROUP BY s.name) c"),
              "S1:24,S2:24,S3:20");

    // Read back from the network archive: each beacon names the stations that heard it.
    const auto r = test::run_process(TALVORI_EXE, {"--export", "-", "--network-archive", url});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::vector<std::string> lines = test::split_lines(r.out);
    lines.pop_back();  // after the last line break
    ASSERT_EQ(lines.size(), 42u) << r.out;
    // Builds the expected station list from the ranges holding beacon i, in S1, S2, S3 order:
    // beacon 5 gives ["S1"], 20 gives ["S1","S2","S3"], and 35 gives ["S2"].
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string expected = R"("stations":[)";
        for (const auto& s : stations) {
            if (i < s.first || i >= s.last) continue;
            // A comma goes before every name except the first.
            if (!expected.ends_with("[")) expected += ',';
            expected += '"' + std::string(s.station) + '"';
        }
        EXPECT_NE(lines[i].find(expected + "]}"), std::string::npos) << i << ": " << lines[i];
    }
    const std::string csv_file = rec.archive("network.csv");
    // With --from equal to --to, only the beacon at that instant is exported: AOS plus 252 s,
    // beacon 18, the first one S2 heard. That row exists, so both bounds include the instant.
    ASSERT_EQ(test::run_process(TALVORI_EXE,
                                {"--export", csv_file, "--network-archive", url, "--from",
                                 "2026-09-06T14:07:34.641Z", "--to", "2026-09-06T14:07:34.641Z"})
                  .status,
              0);
    std::ifstream csv(csv_file);
    std::string header, row;
    std::getline(csv, header);
    std::getline(csv, row);
    // CSV columns end with the reception count and the stations, separated by ';'.
    EXPECT_TRUE(header.ends_with(",receptions,stations")) << header;
    EXPECT_TRUE(row.ends_with(",3,S1;S2;S3")) << row;  // beacon 18, at 18 * 14 s
    const auto passes = test::run_process(TALVORI_EXE, {"--passes", "--network-archive", url});
    EXPECT_EQ(passes.status, 0) << passes.out << passes.err;
    const std::vector<std::string> table = test::split_lines(passes.out);
    // Header, one pass row, the "1 passes" line, and the empty string after the last line break.
    ASSERT_EQ(table.size(), 4u) << passes.out;
    // The pass spans the first beacon, at AOS, to beacon 41, at AOS plus 574 s.
    EXPECT_EQ(table[1].substr(0, 50), "2026-09-06T14:03:22.641Z  2026-09-06T14:12:56.641Z");
    // The pass row counts 42 beacons and 68 receptions.
    EXPECT_NE(table[1].find("     42          68"), std::string::npos) << table[1];
    EXPECT_EQ(table[2], "1 passes");
}

// Stored by an earlier run without the sync: the sync later sends the archive's backlog.
TEST(NetworkCli, ReceptionsStoredBeforeAreSyncedLater) {
    const std::string url = test::pg_server().create_database("cli_earlier");
    {
        PgConnection db(url, nullptr);
        // The schema is migrated directly, without running --archive-init.
        migrate_pg_schema(db);
    }
    StationRecordings rec;
    const std::string kss = rec.write("pass.kss", 0, 4);
    const std::string archive = rec.archive("station.sqlite");
    // This run stores 4 receptions in the station archive without a network archive, which leaves
    // a backlog for the sync.
    auto r = test::run_process(TALVORI_EXE, {"--kss", kss, "--archive", archive, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Two sync runs over the same recording and archive: the first queues and syncs the 4 stored
    // receptions, and the second finds them synced and sends none.
    for (const char* expected : {"[*] Network archive: 0 already synced, 4 newly queued\n"
                                 "[+] Network archive: 4 receptions synced\n",
                                 "[*] Network archive: 4 already synced, 0 newly queued\n"
                                 "[+] Network archive: 0 receptions synced\n"}) {
        r = test::run_process(TALVORI_EXE,
                              {"--kss", kss, "--archive", archive, "--network-archive", url});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    }
    // The repeated runs added no duplicate receptions.
    EXPECT_EQ(scalar(url, "SELECT count(*) FROM receptions"), "4");
}

// A station that cannot reach the server says why and keeps its receptions queued; the next
// run syncs that backlog, though its recording adds nothing new.
TEST(NetworkCli, AFailedSyncIsReportedAndItsBacklogSentNextTime) {
    const std::string url = test::pg_server().create_database("cli_backlog");
    {
        PgConnection db(url, nullptr);
        migrate_pg_schema(db);
    }
    StationRecordings rec;
    const std::string kss = rec.write("pass.kss", 0, 5);
    const std::string archive = rec.archive("station.sqlite");
    // The network archive URL names a database that does not exist, so the sync fails, the run
    // exits 1 and the 5 receptions stay queued.
    auto r =
        test::run_process(TALVORI_EXE, {"--kss", kss, "--archive", archive, "--station", "S1",
                                        "--network-archive", test::pg_server().url("missing")});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("[-] Network archive sync failed: cannot connect to the network "
                         "archive: "),
              std::string::npos)
        << r.out;

    // The recording's receptions are already in the station archive, but the queued backlog is
    // synced now.
    r = test::run_process(TALVORI_EXE, {"--kss", kss, "--archive", archive, "--station", "S1",
                                        "--network-archive", url});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[+] Network archive: 5 receptions synced\n"), std::string::npos) << r.out;
    EXPECT_EQ(scalar(url, "SELECT count(*) FROM receptions"), "5");

    // --network-archive without --archive is a usage error.
    r = test::run_process(TALVORI_EXE, {"--kss", kss, "--network-archive", url});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "error: --network-archive syncs the archive of --archive PATH\n");
}

// The network archive's passes stand beside their predictions as the station archive's do: a pass
// heard by a station from 30 s after AOS, a beacon every 10 s, synced, then judged by --tle.
TEST(NetworkCli, PassesStandBesideTheirPredictions) {
    const std::string url = test::pg_server().create_database("cli_judged");
    ASSERT_EQ(test::run_process(TALVORI_EXE, {"--archive-init", url}).status, 0);
    test::TempDir dir;
    // Catalogue number 28057 of Vallado's verification set, epoch 2006-06-26 18:52:04 UTC.
    const std::string elements =
        "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
        "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";
    const std::string tle = (dir.path() / "elements.tle").string();
    std::ofstream(tle) << elements;
    // Searches the 24 hours from midnight of the day after the elements' epoch.
    const RxTime day = std::chrono::sys_days(std::chrono::year(2006) / 6 / 27);
    std::optional<orbit::Pass> pass;
    // Takes the first predicted pass whose rise is seen from the observer and whose peak is above
    // 20 degrees; the later --passes run is given the same observer.
    for (const orbit::Pass& p : Sky(elements, 0, {.where = {38.7, -9.1, 50.0}})
                                    .passes(day, day + std::chrono::hours(24))
                                    .passes)
        if (!pass && p.rise_seen && p.max_elevation_deg > 20) pass = p;
    ASSERT_TRUE(pass.has_value());
    Bytes recording;
    std::int64_t beacons = 0;
    // A beacon every 10 s from AOS + 30 s through LOS inclusive; beacons ends as their count.
    for (RxTime t = pass->aos + std::chrono::seconds(30); t <= pass->los;
         t += std::chrono::seconds(10), ++beacons) {
        tools::BeaconValues v{.beacon_id = static_cast<std::uint8_t>(beacons),
                              .bootcount = 1,
                              .battery_mv = 7900,
                              .uptime_sec = static_cast<std::uint32_t>(1000 + beacons * 10)};
        // RxTime counts milliseconds, as the division by 10'000.0 for a 10 s interval below also
        // assumes.
        for (const Bytes& frame :
             {tools::kss_timestamp_frame(t.time_since_epoch().count()),
              kiss_frame(0, tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(v)))})
            recording.insert(recording.end(), frame.begin(), frame.end());
    }
    const std::string kss = (dir.path() / "pass.kss").string();
    std::ofstream(kss, std::ios::binary)
        .write(reinterpret_cast<const char*>(recording.data()),
               static_cast<std::streamsize>(recording.size()));
    const std::string archive = (dir.path() / "s1.sqlite").string();
    const auto synced = test::run_process(
        TALVORI_EXE,
        {"--kss", kss, "--archive", archive, "--station", "S1", "--network-archive", url});
    ASSERT_EQ(synced.status, 0) << synced.out << synced.err;

    // Passes are read from the network archive and judged against predictions from --tle for the
    // same observer.
    const auto r = test::run_process(
        TALVORI_EXE, {"--passes", "--network-archive", url, "--archive", archive, "--tle", tle,
                      "--lat", "38.7", "--lon", "-9.1", "--alt", "50", "--json"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(test::split_lines(r.out).size(), 2u) << r.out;  // one pass, and the last line break
    // expected_beacons is the pass length in milliseconds divided by 10 s and rounded, so a
    // 600'000 ms pass expects 60. aos_offset_s is 30 because the first beacon came 30 s after the
    // predicted AOS.
    for (const std::string& member :
         {R"("beacons":)" + std::to_string(beacons),
          R"("predicted_aos_utc":")" + format_time_iso_utc(pass->aos) + '"',
          R"("predicted_los_utc":")" + format_time_iso_utc(pass->los) + '"',
          R"("expected_beacons":)" +
              std::to_string(std::llround((pass->los - pass->aos).count() / 10'000.0)),
          std::string(R"("aos_offset_s":30.000)"),
          std::string(R"("elements_epoch_utc":"2006-06-26T18:52:04.079Z")")})
        EXPECT_NE(r.out.find(member), std::string::npos) << member << " in " << r.out;
}

}  // namespace
}  // namespace talvori
