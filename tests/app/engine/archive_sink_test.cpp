// The archive sink's batches: committed by flush() or once 250 ms have passed since the batch
// began, each commit telling the receptions it newly stored.
#include "archive_sink.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive_reader.hpp"
#include "builtin_frames.hpp"
#include "hex.hpp"
#include "settings.hpp"
#include "small_tmpfs.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

DecodedFrame frame_at(std::int64_t ms) {
    return parse_talvori_frame(*read_hex(REAL_LEOP_FRAME).bytes, "AGWPE",
                               RxTime(std::chrono::milliseconds(ms)));
}

TEST(ArchiveSink, ABatchIsCommittedByFlushOrAfter250Milliseconds) {
    test::TempDir dir;
    const auto file = dir.path() / "a.sqlite";
    std::chrono::steady_clock::time_point now{};
    std::vector<std::vector<std::int64_t>> committed;
    int second_handler_calls = 0;
    ArchiveSink sink(
        file, "PY2XYZ", [] { return std::string("en"); }, [&] { return now; });
    sink.add_committed_handler([&](std::span<const StoredReception> stored) {
        auto& ids = committed.emplace_back();
        for (const StoredReception& r : stored) ids.push_back(r.id);
    });
    sink.add_committed_handler([&](std::span<const StoredReception>) { ++second_handler_calls; });
    const auto stored = [&] { return ArchiveReader(file).reception_count(); };

    sink.take(frame_at(1000));
    now += 249ms;
    sink.take(frame_at(2000));
    EXPECT_EQ(stored(), 0);
    now += 1ms;
    sink.take(frame_at(3000));  // 250 ms since the batch began
    EXPECT_EQ(stored(), 3);
    sink.take(frame_at(3000));  // heard before: stored and told nothing
    sink.take(frame_at(4000));
    sink.flush();
    EXPECT_EQ(stored(), 4);
    EXPECT_THAT(committed, ElementsAre(ElementsAre(1, 2, 3), ElementsAre(4)));
    EXPECT_EQ(second_handler_calls, 2);
}

// A full disk: the failed batches are kept in memory and stored once writing works again.
TEST(ArchiveSink, AFailedBatchIsKeptAndStoredOnceWritingWorksAgain) {
    test::SmallTmpfs fs("1m");
    if (!fs.mount_error().empty()) GTEST_SKIP() << fs.mount_error();
    const auto file = fs.dir() / "a.sqlite";
    std::size_t told = 0;
    ArchiveSink sink(file, "PY2XYZ", [] { return std::string("en"); });
    sink.add_committed_handler([&](std::span<const StoredReception> s) { told += s.size(); });
    sink.take(frame_at(1000));
    sink.flush();
    ASSERT_TRUE(fs.refuse(test::Refusal::full));
    for (std::int64_t ms = 2000; ms < 2100; ++ms) {
        try {
            sink.take(frame_at(ms));
        } catch (const std::runtime_error&) {
            // Told once by the station; the frame is kept.
        }
    }
    EXPECT_THROW(sink.flush(), std::runtime_error);
    EXPECT_EQ(sink.kept() + sink.lost(), 100u);
    EXPECT_EQ(sink.lost(), 0u);

    std::filesystem::remove(fs.dir() / "filler");
    sink.take(frame_at(3000));
    sink.flush();
    EXPECT_EQ(sink.kept(), 0u);
    EXPECT_EQ(sink.taken(), 102u);
    EXPECT_EQ(told, 102u);
    EXPECT_EQ(ArchiveReader(file).reception_count(), 102);
}

TEST(ArchiveSettings, ARelativeArchivePathLiesInTheDataDirectory) {
    Settings s;
    EXPECT_EQ(archive_file(s, "/data"), "/data/talvori1_archive.sqlite");
    s.archive_path = "/srv/station.sqlite";
    EXPECT_EQ(archive_file(s, "/data"), "/srv/station.sqlite");
    EXPECT_EQ(station_of(s), default_station_name());
    s.station_name = "PY2XYZ-1";
    EXPECT_EQ(station_of(s), "PY2XYZ-1");
}

}  // namespace
}  // namespace talvori
