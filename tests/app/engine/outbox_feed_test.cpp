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
        EXPECT_EQ(sids_admits(r, {.all_frames = c.all_frames, .recordings = c.recordings}),
                  c.admitted)
            << static_cast<int>(c.origin) << c.has_signature << c.all_frames << c.recordings;
    }
}

TEST(OutboxFeed, QueuesTheAdmittedReceptionsOfEachCommitOnceAndWakesTheSender) {
    test::ArchiveFixture archive;
    int wakes = 0;
    ArchiveSink sink(archive.file, "PY2XYZ", [] { return std::string("en"); });
    OutboxFeed feed(
        archive.file, "sids",
        [](const StoredReception& r) { return sids_admits(r, SidsQueuePolicy{}); },
        [&] { ++wakes; });
    sink.add_committed_handler([&](std::span<const StoredReception> s) { feed.queue(s); });
    const auto pending = [&] { return Outbox(archive.file, "sids").counts().pending; };

    sink.take(beacon_frame(1000, 1));
    sink.take(foreign_frame(2000));                                      // no beacon
    sink.take(beacon_frame(3000, 3, 7900, "KISS", TimeOrigin::manual));  // injected by hand
    sink.flush();
    EXPECT_EQ(feed.queued(), 1u);
    EXPECT_EQ(pending(), 1);
    EXPECT_EQ(wakes, 1);

    sink.take(beacon_frame(1000, 1));  // heard again: already stored, queues nothing
    sink.take(foreign_frame(4000));    // stored, but not admitted
    sink.flush();
    EXPECT_EQ(feed.queued(), 1u);
    EXPECT_EQ(wakes, 1);

    sink.take(beacon_frame(5000, 5));
    sink.flush();
    EXPECT_EQ(feed.queued(), 2u);
    EXPECT_EQ(pending(), 2);
    EXPECT_EQ(wakes, 2);
}

// Forwarding a pass of an imported recording: its time-stamped beacons in the range, once.
TEST(OutboxFeed, QueuesARangesAdmittedReceptionsOnce) {
    test::ArchiveFixture archive;
    {
        ArchiveSink sink(archive.file, "PY2XYZ", [] { return std::string("en"); });
        for (const std::int64_t ms : {1000, 2000, 9000})
            sink.take(beacon_frame(ms, static_cast<std::uint32_t>(ms), 7900, "rec.kss",
                                   TimeOrigin::recorded));
        sink.take(foreign_frame(1500));
        sink.take(beacon_frame(1700, 17, 7900, "Manual", TimeOrigin::manual));
        sink.flush();
    }
    int wakes = 0;
    OutboxFeed feed(archive.file, "sids", nullptr, [&] { ++wakes; });
    for (const bool all_frames : {false, true}) {
        const SidsQueuePolicy policy{.all_frames = all_frames, .recordings = true};
        const auto admits = [&](const StoredReception& r) { return sids_admits(r, policy); };
        // Without every frame asked for: the two beacons; then the foreign frame is added.
        EXPECT_EQ(feed.queue_range(1000, 2000, admits), all_frames ? 1u : 2u) << all_frames;
        EXPECT_EQ(feed.queue_range(1000, 2000, admits), 0u) << all_frames;
    }
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(Outbox(archive.file, "sids").counts().pending, 3);  // never the manual one
}

}  // namespace
}  // namespace talvori
