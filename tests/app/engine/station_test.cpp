// The station's destinations over the archive's whole life: receptions stored before forwarding
// or the sync began are queued when they begin; a sync that keeps failing is told once.
#include "station.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "archive_fixture.hpp"
#include "element_sets.hpp"
#include "elements_test_data.hpp"
#include "outbox.hpp"

namespace talvori {
namespace {

using test::beacon_frame;

TEST(Station, TheArchivesBacklogIsQueuedAndAFailingSyncIsToldOnceWithItsReason) {
    test::ArchiveFixture archive;
    {
        Station storing({.archive = archive.file, .station_name = "PY2XYZ"}, {});
        for (const std::int64_t ms : {1000, 2000, 3000})
            storing.push(beacon_frame(ms, static_cast<std::uint32_t>(ms)));
    }
    std::vector<std::string> lines;
    Station syncing({.archive = archive.file,
                     .station_name = "PY2XYZ",
                     .pg_url = "postgresql://127.0.0.1:1/none?connect_timeout=2"},
                    {.status = [&](const std::string& line) { lines.push_back(line); }});
    Outbox outbox(archive.file, PG_DESTINATION);
    EXPECT_EQ(outbox.counts().pending, 3);

    // Failed twice: one line, and the reason with each entry.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<OutboxEntry> due;
    do {
        syncing.pump_within(std::chrono::milliseconds(10), [](const ReceiverEvent&) {});
        due = outbox.due(INT64_MAX, 10);
    } while ((due.empty() || due[0].attempts < 2) && std::chrono::steady_clock::now() < deadline);
    syncing.pump_within(std::chrono::milliseconds(10), [](const ReceiverEvent&) {});
    ASSERT_EQ(due.size(), 3u);
    EXPECT_GE(due[0].attempts, 2);
    EXPECT_NE(due[0].last_error, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[-] Network archive sync failing, 3 receptions pending: "))
        << lines[0];
}

// The element sets in use go into the archive as it opens and each time the plan is applied again
// (the window after a paste or a download), once a set, and a set that cannot be read is told.
TEST(Station, KeepsEachElementSetInUseInItsArchiveOnce) {
    test::ArchiveFixture archive;
    const std::filesystem::path file = archive.dir.path() / "elements.json";
    std::ofstream(file) << test::OMM_28057;
    const StationPlan plan{
        .archive = archive.file,
        .station_name = "PY2XYZ",
        .elements = ElementsPlace{
            .tle_option = {}, .tle_path = file.string(), .cache = archive.dir.path() / "c"}};
    std::vector<std::string> lines;
    Station station(plan, {.status = [&](const std::string& line) { lines.push_back(line); }});
    const auto kept = [&] {
        Database db(archive.file, Database::Mode::read_only);
        return element_sets(db, 28057);
    };
    ASSERT_EQ(kept().size(), 1u);
    EXPECT_EQ(kept()[0].origin, "tle_path " + file.string());
    EXPECT_EQ(kept()[0].text, test::OMM_28057);

    station.apply(plan);
    EXPECT_EQ(kept().size(), 1u);

    std::string newer = test::OMM_28057;
    newer.replace(newer.find("2006-06-26T"), 11, "2006-06-28T");
    std::ofstream(file) << newer;
    station.apply(plan);
    ASSERT_EQ(kept().size(), 2u);
    EXPECT_EQ(kept()[1].text, newer);
    EXPECT_TRUE(lines.empty());

    std::ofstream(file) << "no elements here";
    station.apply(plan);
    EXPECT_EQ(kept().size(), 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("[-] The elements in force are not kept in the archive: "))
        << lines[0];
}

}  // namespace
}  // namespace talvori
