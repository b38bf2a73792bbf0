// The upload queue: once per destination, due in reception order, retries and failures kept
// across a reopening, entries joined with their reception.
#include "outbox.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "archive_fixture.hpp"
#include "archive_writer.hpp"

namespace talvori {
namespace {

using test::beacon_frame;
using ::testing::ElementsAre;
using ::testing::Field;

std::vector<std::int64_t> ids_of(const std::vector<OutboxEntry>& entries) {
    std::vector<std::int64_t> ids;
    for (const OutboxEntry& e : entries) ids.push_back(e.reception_id);
    return ids;
}

class OutboxTest : public ::testing::Test, protected test::ArchiveFixture {
  protected:
    // Three receptions stored out of time order: ids 1, 2, 3 heard at 3000, 1000, 2000 ms; the
    // one at 1000 ms from a recording, whose label ends in the frame's number.
    void SetUp() override {
        ArchiveWriter w(file, "PY2XYZ");
        for (const std::int64_t ms : {3000, 1000, 2000})
            ids.push_back(*w.add(beacon_frame(ms, static_cast<std::uint32_t>(ms), 7900,
                                              ms == 1000 ? "KSS:pass.kss:#12" : "KISS")));
        w.commit();
    }
    std::vector<std::int64_t> ids;
};

TEST_F(OutboxTest, QueuesOncePerDestinationAndHandsOutDueEntriesOldestReceptionFirst) {
    Outbox sids(file, "sids");
    Outbox network(file, "network");
    EXPECT_EQ(sids.next_attempt_ms(), std::nullopt);
    // One statement a batch: the count is of the newly queued; one queued before keeps its time.
    EXPECT_EQ(sids.enqueue(std::vector{ids[2]}, 500), 1);
    EXPECT_EQ(sids.enqueue(ids, 500), 2);
    EXPECT_EQ(sids.enqueue(std::vector{ids[0]}, 600), 0);
    EXPECT_EQ(sids.enqueue({}, 600), 0);
    EXPECT_EQ(network.enqueue(std::vector{ids[0]}, 700), 1);

    EXPECT_EQ(sids.next_attempt_ms(), 500);
    EXPECT_TRUE(sids.due(499, 10).empty());
    EXPECT_THAT(ids_of(sids.due(500, 10)), ElementsAre(ids[1], ids[2], ids[0]));
    EXPECT_THAT(ids_of(sids.due(500, 2)), ElementsAre(ids[1], ids[2]));
    EXPECT_THAT(ids_of(network.due(700, 10)), ElementsAre(ids[0]));

    const OutboxEntry e = sids.due(500, 1).front();
    EXPECT_EQ(e.received_ms, 1000);
    EXPECT_EQ(e.time_origin, static_cast<int>(TimeOrigin::live));
    EXPECT_EQ(e.station, "PY2XYZ");
    EXPECT_EQ(e.source, "KSS:pass.kss:#12");
    EXPECT_EQ(e.raw, beacon_frame(1000, 1000).raw_input_bytes);
    EXPECT_EQ(e.attempts, 0);
}

TEST_F(OutboxTest, RetriesWaitFailuresKeepTheirReasonAndEverythingSurvivesAReopening) {
    {
        Outbox sids(file, "sids");
        sids.enqueue(ids, 0);
        sids.mark_sent(std::vector{ids[1]});
        sids.mark_retry(std::vector{ids[2]}, 9000, "HTTP 503");
        sids.mark_failed(ids[0], "HTTP 400: bad frame");
    }
    Outbox sids(file, "sids");
    EXPECT_EQ(sids.next_attempt_ms(), 9000);
    EXPECT_TRUE(sids.due(8999, 10).empty());
    const auto due = sids.due(9000, 10);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].reception_id, ids[2]);
    EXPECT_EQ(due[0].attempts, 1);
    EXPECT_EQ(due[0].last_error, "HTTP 503");

    const OutboxCounts c = sids.counts();
    EXPECT_EQ(c.pending, 1);
    EXPECT_EQ(c.sent, 1);
    EXPECT_EQ(c.failed, 1);
    EXPECT_THAT(sids.failed_entries(),
                ElementsAre(AllOf(Field(&OutboxEntry::reception_id, ids[0]),
                                  Field(&OutboxEntry::attempts, 1),
                                  Field(&OutboxEntry::last_error, "HTTP 400: bad frame"))));
    EXPECT_EQ(Outbox(file, "network").counts().pending, 0);

    EXPECT_EQ(sids.retry_failed(20000), 1);
    EXPECT_EQ(sids.counts().failed, 0);
    EXPECT_THAT(ids_of(sids.due(20000, 10)), ElementsAre(ids[2], ids[0]));
}

TEST_F(OutboxTest, ADatabaseFailureThrowsArchiveError) {
    Outbox sids(file, "sids");
    // A reception that does not exist breaks the queue's foreign key.
    EXPECT_THROW(sids.enqueue(std::vector<std::int64_t>{999}, 0), ArchiveError);
    EXPECT_THROW(Outbox(dir.path() / "no" / "such" / "dir.sqlite", "sids"), ArchiveError);
}

}  // namespace
}  // namespace talvori
