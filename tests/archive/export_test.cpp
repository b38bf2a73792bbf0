// Export round trip: CSV and JSON lines read back give the stored values and times.
#include "export.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "archive_fixture.hpp"
#include "archive_writer.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

// Collects the file's lines without their line breaks; a file that cannot be opened gives no
// lines, which the size assertions below then report.
std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A text that does not parse records a failure naming it and yields 0, so the row comparison fails
// instead of dereferencing an empty result.
std::int64_t time_of(const std::string& iso) {
    const auto t = parse_time_iso_utc(iso);
    EXPECT_TRUE(t) << iso;
    return t ? t->time_since_epoch().count() : 0;
}

// A row read back from either format, in the order of the CSV columns.
std::vector<std::int64_t> values_of(const BeaconRow& b) {
    // Both readers build their vectors in this same order, so one comparison checks every column
    // at once.
    return {b.time_ms,    b.beacon_id, b.beacon_type, b.bootcount, b.uptime_sec,
            b.battery_mv, b.rssi,      b.cmd_heard,   b.eps_mask,  b.receptions};
}

TEST(Export, CsvAndJsonLinesReadBackToTheStoredValues) {
    test::ArchiveFixture f;
    {
        ArchiveWriter w(f.file, "PY2XYZ");
        // These two frames differ only in their source label. The range holds exactly two stored
        // beacons, so the pair is expected to become a single beacon row.
        w.add(test::beacon_frame(1'788'703'402'007, 17545, 7976));
        w.add(test::beacon_frame(1'788'703'402'007, 17545, 7976, "KISS-TCP"));
        DecodedFrame leop = test::beacon_frame(1'788'703'416'999, 17559, 8001);
        leop.telemetry->beacon_type = 2;
        leop.telemetry->rssi = 0;
        w.add(leop);
        w.add(test::beacon_frame(1'788'800'000'000, 99999, 7000));  // outside the range
        w.commit();
    }
    ArchiveReader archive(f.file);
    // Both bounds equal stored times, and both of those beacons come back, so each end of the
    // range is inclusive.
    const TimeRange range{.from_ms = 1'788'703'402'007, .to_ms = 1'788'703'416'999};
    const auto stored = archive.beacons(range);
    ASSERT_EQ(stored.size(), 2u);

    const auto csv = f.dir.path() / "out.csv";
    std::FILE* out = std::fopen(csv.c_str(), "wb");
    // export_beacons returns the number of rows it wrote.
    EXPECT_EQ(export_beacons(archive, range, ExportFormat::csv, out), 2);
    std::fclose(out);
    const auto csv_lines = lines_of(csv);
    // One header line, then one line per beacon.
    ASSERT_EQ(csv_lines.size(), 3u);
    EXPECT_EQ(csv_lines[0], export_header());
    // Column 3 holds a text, here beginning "LE" for the beacon type 2 set above, rather than a
    // number, so the parsing loop below skips it.
    EXPECT_EQ(csv_lines[2].substr(0, 31), "2026-09-06T14:03:36.999Z,7,2,LE");
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::stringstream cells(csv_lines[i + 1]);
        std::vector<std::string> c;
        for (std::string cell; std::getline(cells, cell, ',');) c.push_back(cell);
        // The eleven cells are ten numeric values plus the text in column 3.
        ASSERT_EQ(c.size(), 11u);
        std::vector<std::int64_t> read = {time_of(c[0])};
        // Column 0 was read as a time above and column 3 is skipped; the remaining columns map, in
        // order, onto values_of.
        for (const std::size_t col : {1, 2, 4, 5, 6, 7, 8, 9, 10})
            read.push_back(std::stoll(c[col]));
        EXPECT_EQ(read, values_of(stored[i]));
    }

    const auto jsonl = f.dir.path() / "out.jsonl";
    out = std::fopen(jsonl.c_str(), "wb");
    EXPECT_EQ(export_beacons(archive, range, ExportFormat::json_lines, out), 2);
    std::fclose(out);
    const auto json_lines = lines_of(jsonl);
    ASSERT_EQ(json_lines.size(), 2u);
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Each line is one JSON object. Its fields are read by name, so key order does not matter.
        const auto j = nlohmann::json::parse(json_lines[i]);
        const std::vector<std::int64_t> read = {
            time_of(j["time_utc"]), j["beacon_id"],  j["beacon_type"], j["bootcount"],
            j["uptime_sec"],        j["battery_mv"], j["rssi"],        j["cmd_heard"],
            j["eps_mask"],          j["receptions"]};
        EXPECT_EQ(read, values_of(stored[i]));
    }
}

// Station names hold anything: a ";" of a name is told from the separator, a line break never
// splits a row.
TEST(Export, StationNamesReadBackWhateverTheyHold) {
    test::TempDir dir;
    const std::vector<std::string> names = {"PY2XYZ", "a;b", "say \"hi\"", "two\nlines"};
    const BeaconRow row{.time_ms = 1000, .receptions = 4};
    const std::pair<ExportFormat, std::string> expected[] = {
        {ExportFormat::csv, R"(,"PY2XYZ;""a;b"";""say """"hi"""""";""two)"
                            "\n"
                            R"(lines""")"},
        {ExportFormat::json_lines, R"("stations":["PY2XYZ","a;b","say \"hi\"","two\u000alines"]})"},
    };
    for (const auto& [format, tail] : expected) {
        const auto file = dir.path() / "out";
        std::FILE* out = std::fopen(file.c_str(), "wb");
        BeaconExport e(format, out, true);
        e.add(row, names);
        // finish returns the number of rows written.
        EXPECT_EQ(e.finish(), 1);
        std::fclose(out);
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        // Only the stations cell at the end is checked; the row's other fields are defaults.
        EXPECT_TRUE(text.str().ends_with(tail + "\n")) << text.str();
    }
}

// The extension decides the format without regard to case, as "a.CSV" shows. "-" gives JSON lines,
// and an extension that is not known gives nullopt.
TEST(Export, TheFormatFollowsTheFileName) {
    EXPECT_EQ(export_format_for("a.CSV"), ExportFormat::csv);
    EXPECT_EQ(export_format_for("a.jsonl"), ExportFormat::json_lines);
    EXPECT_EQ(export_format_for("-"), ExportFormat::json_lines);
    EXPECT_EQ(export_format_for("a.txt"), std::nullopt);
}

// Milliseconds survive the round trip. Shorter forms fill the missing parts with zero: the
// minute-only text lands 22'007 ms earlier, and the date alone gives midnight. Rejected: a 29th of
// February in a year that is not a leap year, month 13, hour 24, a fraction without three digits,
// and fields without two digits.
TEST(IsoTime, FormatsAndParsesUtcWithMilliseconds) {
    const RxTime t{std::chrono::milliseconds(1'788'703'402'007)};
    EXPECT_EQ(format_time_iso_utc(t), "2026-09-06T14:03:22.007Z");
    EXPECT_EQ(parse_time_iso_utc("2026-09-06T14:03:22.007Z"), t);
    EXPECT_EQ(parse_time_iso_utc("2026-09-06 14:03"), t - std::chrono::milliseconds(22'007));
    EXPECT_EQ(parse_time_iso_utc("2026-09-06"),
              RxTime(std::chrono::milliseconds(1'788'652'800'000)));
    for (const char* bad : {"2026-02-29", "2026-13-01", "2026-09-06T24:00", "2026-09-06T14:03:22.7",
                            "2026-9-6", "yesterday", ""})
        EXPECT_EQ(parse_time_iso_utc(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace talvori
