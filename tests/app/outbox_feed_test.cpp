// Queueing for a destination after the archive's commits: the SatNOGS DB's rule, and the feed
// that queues each admitted reception once and wakes its sender.
#include "outbox_feed.hpp"

#include <gtest/gtest.h>

#include "archive_fixture.hpp"
#include "sids_policy.hpp"

namespace talvori {
namespace {

using test::beacon_frame;
using test::foreign_frame;

// Live receptions are admitted when signed or with all_frames, recorded ones only with recordings
// on (then signed or all_frames), and manual ones never, even with every switch set.
TEST(SidsPolicy, LiveAlwaysRecordedOnAskManualNeverAndOnlyBeaconsUnlessAllFrames) {
    struct Case {
        TimeOrigin origin;
        bool has_signature, all_frames, recordings, admitted;
    };
    const Case cases[] = {
        {TimeOrigin::live, true, false, false, true},
        {TimeOrigin::live, false, false, false, false},
        {TimeOrigin::live, false, true, false, true},
        {TimeOrigin::recorded, true, false, false, false},
        {TimeOrigin::recorded, true, false, true, true},
        {TimeOrigin::recorded, false, false, true, false},
        {TimeOrigin::recorded, false, true, true, true},
        {TimeOrigin::manual, true, true, true, false},
    };
    for (const Case& c : cases) {
        const StoredReception r{.id = 1, .time_origin = c.origin, .has_signature = c.has_signature};
        // A failing case prints its origin as an integer, then three 0/1 digits for the signature,
        // all_frames and recordings.
        EXPECT_EQ(sids_admits(r, {.all_frames = c.all_frames, .recordings = c.recordings}),
                  c.admitted)
            << static_cast<int>(c.origin) << c.has_signature << c.all_frames << c.recordings;
    }
}

TEST(OutboxFeed, QueuesTheAdmittedReceptionsOfEachCommitOnceAndWakesTheSender) {
    test::ArchiveFixture archive;
    int wakes = 0;
    ArchiveSink sink(archive.file, "PY2XYZ", [] { return std::string("en"); });
    // With the default policy the unsigned foreign frame and the hand-injected beacon are left
    // out; the last lambda counts each time the sender is woken.
    OutboxFeed feed(
        archive.file, "sids",
        [](const StoredReception& r) { return sids_admits(r, SidsQueuePolicy{}); },
        [&] { ++wakes; });
    // The feed sees only what the sink reports as committed, so nothing is queued before a flush.
    sink.add_committed_handler([&](std::span<const StoredReception> s) { feed.queue(s); });
    const auto pending = [&] { return Outbox(archive.file, "sids").counts().pending; };

    sink.take(beacon_frame(1000, 1));
    sink.take(foreign_frame(2000));                                      // no beacon
    sink.take(beacon_frame(3000, 3, 7900, "KISS", TimeOrigin::manual));  // injected by hand
    sink.flush();
    // Of the three frames only the live beacon is admitted: one queued, one pending, one wake.
    EXPECT_EQ(feed.queued(), 1u);
    EXPECT_EQ(pending(), 1);
    EXPECT_EQ(wakes, 1);

    // Stored again with nothing newly admitted, so the wake count below shows an empty commit does
    // not wake the sender.
    sink.take(beacon_frame(1000, 1));  // heard again: already stored, queues nothing
    sink.take(foreign_frame(4000));    // stored, but not admitted
    sink.flush();
    EXPECT_EQ(feed.queued(), 1u);
    EXPECT_EQ(wakes, 1);

    sink.take(beacon_frame(5000, 5));
    sink.flush();
    // The new live beacon raises queued, pending and wakes to two together.
    EXPECT_EQ(feed.queued(), 2u);
    EXPECT_EQ(pending(), 2);
    EXPECT_EQ(wakes, 2);
}

}  // namespace
}  // namespace talvori
