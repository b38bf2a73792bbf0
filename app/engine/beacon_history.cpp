/*
 * Serves the history page from one of two stores behind BeaconHistory. LocalHistory passes each
 * call to an ArchiveReader on the archive file. NetworkHistory queries a PgConnection and builds
 * buckets and passes itself from the beacon rows. NetworkHistory keeps the rows of the last range
 * it fetched, so asking for a range's buckets and then its passes reads the server once. The free
 * functions pick the store the same way, by whether network_url is empty, and export_text runs the
 * export into a memory stream to hand it back as a string.
 */
#include "beacon_history.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <stdexcept>

#include "pg_query.hpp"

namespace talvori {
namespace {

class LocalHistory final : public BeaconHistory {
  public:
    explicit LocalHistory(const std::filesystem::path& path) : reader_(path) {}

    std::optional<TimeRange> beacon_span() override { return reader_.beacon_span(); }
    std::optional<Pass> last_pass() override { return reader_.last_pass(); }
    std::vector<Bucket> decimate(TimeRange range, std::size_t columns) override {
        return reader_.decimate(range, columns);
    }
    // Each pass's stations come from a further archive query over that pass's own start and end,
    // so a range of n passes asks the reader n + 1 times.
    std::vector<StationPass> passes(TimeRange range) override {
        std::vector<StationPass> out;
        for (const Pass& p : reader_.passes(range))
            out.push_back({p, reader_.stations({p.start_ms, p.end_ms})});
        return out;
    }

  private:
    ArchiveReader reader_;
};

// Reads each range once: resolving a choice, its buckets and its passes ask for the same one.
class NetworkHistory final : public BeaconHistory {
  public:
    NetworkHistory(const std::string& url, const StopSignal* stop,
                   std::chrono::milliseconds timeout)
        : db_(url, stop, timeout) {}

    std::optional<TimeRange> beacon_span() override { return pg_beacon_span(db_); }

    // The newest pass among the beacons of the last day before the newest beacon: a pass is
    // minutes long, and a network that hears the satellite all day long has no passes to tell.
    std::optional<Pass> last_pass() override {
        // Looks back at most one day from the newest beacon, and never before the oldest. A
        // two-hour span is searched whole; a week-long span is searched only over its last day.
        const auto span = beacon_span();
        if (!span) return std::nullopt;
        constexpr std::int64_t DAY_MS = 24 * 60 * 60 * 1000;
        const auto passes =
            this->passes({std::max(span->from_ms, span->to_ms - DAY_MS), span->to_ms});
        if (passes.empty()) return std::nullopt;
        return passes.back().pass;
    }

    std::vector<Bucket> decimate(TimeRange range, std::size_t columns) override {
        BucketBuilder buckets(range, columns);
        for (const PgBeacon& b : beacons(range))
            buckets.add(b.first_ms, b.battery_mv, b.rssi, b.uptime_sec);
        return buckets.take();
    }

    std::vector<StationPass> passes(TimeRange range) override {
        PassBuilder builder;
        // The stations of each pass, gathered as its beacons come.
        std::vector<std::vector<std::string>> stations;
        for (const PgBeacon& b : beacons(range)) {
            builder.add(b.first_ms, b.battery_mv, b.receptions);
            // Resizing to the builder's pass count adds an empty list when this beacon opened a
            // new pass, so back() is the list of the pass this beacon joined.
            stations.resize(builder.passes().size());
            auto& names = stations.back();
            std::vector<std::string> merged;
            // With both lists in name order, set_union keeps the pass's list in name order with
            // each station once.
            std::set_union(names.begin(), names.end(), b.stations.begin(), b.stations.end(),
                           std::back_inserter(merged));
            names = std::move(merged);
        }
        std::vector<StationPass> out;
        for (std::size_t i = 0; i < stations.size(); ++i)
            out.push_back({builder.passes()[i], std::move(stations[i])});
        return out;
    }

  private:
    // The cached rows are reused only for exactly the same from and to; any other range replaces
    // them, so alternating between two ranges fetches each time.
    const std::vector<PgBeacon>& beacons(TimeRange range) {
        if (!range_ || range_->from_ms != range.from_ms || range_->to_ms != range.to_ms) {
            beacons_ = pg_beacons(db_, range);
            range_ = range;
        }
        return beacons_;
    }

    PgConnection db_;
    std::optional<TimeRange> range_;
    std::vector<PgBeacon> beacons_;
};

}  // namespace

std::unique_ptr<BeaconHistory> open_beacon_history(const BeaconSource& source,
                                                   const StopSignal* stop,
                                                   std::chrono::milliseconds timeout) {
    // Any non-empty network_url selects the network archive, even one that cannot be reached.
    if (source.network_url.empty()) return std::make_unique<LocalHistory>(source.archive_path);
    return std::make_unique<NetworkHistory>(source.network_url, stop, timeout);
}

std::int64_t export_from(const BeaconSource& source, TimeRange range, ExportFormat format,
                         std::FILE* out) {
    if (source.network_url.empty()) {
        ArchiveReader archive(source.archive_path);
        return export_beacons(archive, range, format, out);
    }
    BeaconExport writer(format, out, true);
    // No stop signal is given here, so a network export cannot be stopped from outside.
    PgConnection db(source.network_url, nullptr);
    for (const PgBeacon& b : pg_beacons(db, range)) writer.add(beacon_row(b), b.stations);
    return writer.finish();
}

std::vector<Pass> passes_from(const BeaconSource& source, TimeRange range) {
    if (source.network_url.empty()) return ArchiveReader(source.archive_path).passes(range);
    std::vector<Pass> passes;
    // network_url is non-empty here, so this opens a NetworkHistory with no stop signal and the
    // ten-second wait, and keeps only each pass, dropping its stations.
    for (const StationPass& p : open_beacon_history(source, nullptr)->passes(range))
        passes.push_back(p.pass);
    return passes;
}

std::vector<std::int64_t> beacon_times(const std::string& archive_path, TimeRange range) {
    std::vector<std::int64_t> times;
    // A missing file gives an empty list rather than an ArchiveError; other failures still throw.
    if (!std::filesystem::exists(archive_path)) return times;
    ArchiveReader(archive_path).for_each_beacon(range, [&](const BeaconRow& b) {
        times.push_back(b.time_ms);
    });
    return times;
}

std::string export_text(const BeaconSource& source, TimeRange range, ExportFormat format) {
    char* data = nullptr;
    std::size_t size = 0;
    // data and size are filled in by the stream and are read only after fclose below.
    std::FILE* out = open_memstream(&data, &size);
    if (out == nullptr) throw std::runtime_error(std::strerror(errno));
    std::exception_ptr failure;
    // The failure is held so that the stream is closed and its buffer freed before it is rethrown.
    try {
        export_from(source, range, format, out);
    } catch (...) {
        failure = std::current_exception();
    }
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    if (failure) std::rethrow_exception(failure);
    return text;
}

}  // namespace talvori
