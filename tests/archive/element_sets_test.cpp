// Element sets kept in the archive: once an object and epoch, read back oldest first, and the
// table added to an archive of the previous version without touching its beacons.
#include "element_sets.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "archive_reader.hpp"
#include "archive_writer.hpp"
#include "schema.hpp"

namespace talvori {
namespace {

class ElementSets : public ::testing::Test, protected test::ArchiveFixture {};

TEST_F(ElementSets, KeptOnceAnObjectAndEpochAndReadBackOldestFirst) {
    const ElementSetRow newer{.object = 28057, .epoch_ns = 2'000, .origin = "a", .text = "new"};
    const ElementSetRow older{.object = 28057, .epoch_ns = 1'000, .origin = "b", .text = "old"};
    const ElementSetRow other{.object = 99999, .epoch_ns = 1'500, .origin = "c", .text = "x"};
    EXPECT_TRUE(keep_element_set(file, newer));
    EXPECT_TRUE(keep_element_set(file, older));
    EXPECT_TRUE(keep_element_set(file, other));
    // The same object and epoch again, from elsewhere: the first text stays.
    EXPECT_FALSE(keep_element_set(file, {28057, 2'000, "d", "again"}));
    Database db(file, Database::Mode::read_only);
    EXPECT_EQ(element_sets(db, 28057), (std::vector<ElementSetRow>{older, newer}));
    EXPECT_TRUE(element_sets(db, 12345).empty());
}

TEST_F(ElementSets, AnArchiveOfThePreviousVersionGainsTheTableAndKeepsItsBeacons) {
    constexpr int BEFORE_ELEMENT_SETS = 3;
    {
        Database db(file);
        for (int v = 0; v < BEFORE_ELEMENT_SETS; ++v) db.exec(archive_migration(v));
        db.exec("PRAGMA user_version = " + std::to_string(BEFORE_ELEMENT_SETS));
    }
    {
        // Written through today's writer would migrate it: the beacon goes in by hand.
        Database db(file);
        db.exec(
            "INSERT INTO beacon (bootcount, uptime_sec, beacon_id, beacon_type, battery_mv, rssi, "
            "cmd_heard, eps_mask, first_ms) VALUES (1, 2, 3, 1, 7900, 0, 0, 0, 5000)");
    }
    EXPECT_EQ(ArchiveReader(file).beacon_count(), 1);
    EXPECT_TRUE(keep_element_set(file, {28057, 1'000, "a", "text"}));
    Database db(file, Database::Mode::read_only);
    EXPECT_EQ(query_int(db, "PRAGMA user_version"), ARCHIVE_SCHEMA_VERSION);
    EXPECT_EQ(element_sets(db, 28057).size(), 1u);
    EXPECT_EQ(query_int(db, "SELECT first_ms FROM beacon"), 5000);
}

}  // namespace
}  // namespace talvori
