// The window's read of stored alarm transitions: the archive's filter lets through exactly what
// AlarmFilter::matches does, newest first, at most the limit; an archive without alarms reads as
// none.
#include <gtest/gtest.h>

#include <algorithm>

#include "alarm_log.hpp"
#include "archive_fixture.hpp"
#include "archive_writer.hpp"

namespace talvori {
namespace {

// For each filter and for two limits, the archive's result must equal the same filter applied in
// memory to the stored list, newest first.
TEST(AlarmTransitions, TheArchiveFiltersAsMatchesDoes) {
    test::ArchiveFixture archive;
    std::vector<AlarmRecord> stored;
    const char* rules[] = {"battery_mv", "reboot", "stale"};
    for (int i = 0; i < 30; ++i)
        stored.push_back({.time_ms = 1000 * (i / 2),  // pairs at one instant: ties by id
                          .rule = rules[i % 3],
                          .from_state = i % 5,
                          .to_state = (i + 1) % 5,
                          .severity = i % 3,
                          .highest = (i / 3) % 3,
                          .operator_name = "ana"});
    {
        AlarmLog log(archive.file);
        log.store(stored, false, 0);
    }
    const AlarmFilter filters[] = {
        {},
        {.rule = "reboot"},
        {.highest = 2},
        {.to_state = 2},
        {.rule = "battery_mv", .highest = 1, .from_ms = 3000, .to_ms = 11000},
        {.from_ms = 5000},
        {.rule = "no_such_rule"},
    };
    for (const AlarmFilter& filter : filters) {
        std::vector<AlarmRecord> expected;
        // Walking the stored list backwards gives newest first, and within a tied instant the
        // later-stored record first.
        for (auto it = stored.rbegin(); it != stored.rend(); ++it)
            if (filter.matches(*it)) expected.push_back(*it);
        for (const std::size_t limit : {std::size_t{100}, std::size_t{3}}) {
            std::vector<AlarmRecord> read = read_alarm_transitions(archive.file, filter, limit);
            // Ids are assigned by the archive and the expected records carry none, so they are
            // zeroed before comparing.
            for (AlarmRecord& r : read) r.id = 0;
            std::vector<AlarmRecord> want = expected;
            // With a limit of 3 only the three newest matches remain.
            if (want.size() > limit) want.resize(limit);
            EXPECT_EQ(read, want) << filter.rule << ' ' << filter.highest << ' ' << limit;
        }
    }
}

TEST(AlarmTransitions, NoFileOrNoAlarmsReadsAsNone) {
    test::ArchiveFixture archive;
    EXPECT_TRUE(read_alarm_transitions(archive.file, {}, 10).empty());
    // Reading a missing file must not create it.
    EXPECT_FALSE(std::filesystem::exists(archive.file));  // read-only: nothing created
    {
        // An archive with receptions but no alarm transitions still reads as none.
        ArchiveWriter writer(archive.file, "test");
        writer.add(test::beacon_frame(1000, 10));
        writer.commit();
    }
    EXPECT_TRUE(read_alarm_transitions(archive.file, {}, 10).empty());
}

}  // namespace
}  // namespace talvori
