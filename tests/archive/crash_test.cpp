// A kill -9 in the middle of a long import loses at most the open batch and never damages the
// file: every committed beacon has a reception whose raw bytes hold its nine samples, and every
// beacon reception its beacon.
#include <gtest/gtest.h>

#include <csignal>

#include "archive_fixture.hpp"
#include "archive_reader.hpp"
#include "child_process.hpp"
#include "sqlite.hpp"

namespace talvori {
namespace {

TEST(ArchiveCrash, AKilledImportLeavesAnIntactArchiveOfWholeBatches) {
    test::ArchiveFixture f;
    {
        test::ChildProcess child({IMPORT_CHILD, f.file.string(), "100000"});
        ASSERT_TRUE(child.wait_for_output("committed", 3)) << child.err();
        child.send_signal(SIGKILL);
        ASSERT_TRUE(child.wait_exit());
    }
    Database db(f.file);
    EXPECT_EQ(query_int(db,
                        "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = "
                        "'ok'"),
              1);
    const std::int64_t receptions = query_int(db, "SELECT count(*) FROM reception");
    EXPECT_GE(receptions, 750);
    EXPECT_EQ(receptions % 250, 0) << "a batch was stored in part";
    EXPECT_EQ(query_int(db, "SELECT count(*) FROM beacon"), receptions);
    EXPECT_EQ(query_int(db,
                        "SELECT count(*) FROM reception r WHERE r.beacon IS NULL OR "
                        "NOT EXISTS (SELECT 1 FROM beacon b WHERE b.id = r.beacon)"),
              0);
    ArchiveReader reader(f.file);
    EXPECT_EQ(reader.beacon_count(), receptions);
    std::int64_t without_samples = 0;
    reader.for_each_beacon(
        {}, [&](const BeaconRow& b) { without_samples += reader.samples(b.row_id).size() != 9; });
    EXPECT_EQ(without_samples, 0);
}

}  // namespace
}  // namespace talvori
