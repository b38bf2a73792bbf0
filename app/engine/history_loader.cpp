/*
 * Turns a history request into what the page shows. The chosen menu range is resolved to times and
 * widened to the minimum view, then decimated into buckets. When asked, its passes are listed and
 * judged. Archive and network failures come back in the result instead of as exceptions, and the
 * result carries the request's generation.
 */
#include "history_loader.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace talvori {
namespace {

constexpr std::int64_t HOUR_MS = 60 * 60 * 1000;
constexpr std::int64_t PASS_MARGIN_MS = 60 * 1000;  // around everything: a pass at each end
constexpr std::int64_t MIN_PASS_MARGIN_MS = 5 * 1000;

TimeRange at_least_min_view(TimeRange range) {
    // Example: a 10 s range from 100 000 to 110 000 ms has its middle at 105 000 and becomes 90
    // 000 to 120 000.
    if (range.to_ms - range.from_ms >= MIN_HISTORY_VIEW_MS) return range;
    const std::int64_t middle = range.from_ms + (range.to_ms - range.from_ms) / 2;
    return {middle - MIN_HISTORY_VIEW_MS / 2, middle + MIN_HISTORY_VIEW_MS / 2};
}

TimeRange resolve(BeaconHistory& reader, const HistoryRequest& r) {
    const TimeRange day{r.now_ms - 24 * HOUR_MS, r.now_ms};
    switch (r.choice) {
        case HistoryChoice::last_pass:
            // An archive with no pass falls back to the last day.
            if (const auto pass = reader.last_pass()) return pass_view(*pass);
            return day;
        case HistoryChoice::last_24_hours:
            return day;
        case HistoryChoice::last_7_days:
            return {r.now_ms - 7 * 24 * HOUR_MS, r.now_ms};
        case HistoryChoice::everything:
            // The full beacon span plus PASS_MARGIN_MS on each side; an archive with no beacons
            // falls back to the last day.
            if (const auto span = reader.beacon_span())
                return {span->from_ms - PASS_MARGIN_MS, span->to_ms + PASS_MARGIN_MS};
            return day;
        case HistoryChoice::custom:
            return r.custom;
    }
    // Reached only for a value outside the enum.
    return day;
}

}  // namespace

TimeRange pass_view(const Pass& pass) {
    // A 200 s pass gets 10 s on each side; any pass under 100 s gets the 5 s floor.
    const std::int64_t margin = std::max(MIN_PASS_MARGIN_MS, pass.duration_ms() / 20);
    return {pass.start_ms - margin, pass.end_ms + margin};
}

HistoryResult load_history(const HistoryRequest& request, const StopSignal* stop) {
    HistoryResult result;
    result.generation = request.generation;
    // A network URL selects the network archive, so the local file's existence is checked only
    // without one.
    const bool network = !request.source.network_url.empty();
    if (!network && !std::filesystem::exists(request.source.archive_path)) {
        result.no_archive = true;
        return result;
    }
    try {
        const auto history = open_beacon_history(request.source, stop);
        // Widening follows resolution, so even a custom range or a short pass is shown at least
        // MIN_HISTORY_VIEW_MS wide.
        result.shown = at_least_min_view(resolve(*history, request));
        result.buckets = history->decimate(result.shown, request.columns);
        for (const Bucket& b : result.buckets) result.beacons += b.beacons;
        if (request.with_passes) {
            result.passes = history->passes(result.shown);
            if (request.sky) {
                std::vector<Pass> heard;
                // Only the bare passes are judged; the judged list follows the same order as
                // result.passes.
                for (const StationPass& sp : *result.passes) heard.push_back(sp.pass);
                result.judged = judge_history(heard, *request.sky, request.source.archive_path,
                                              RxTime(std::chrono::milliseconds(request.now_ms)));
            }
        }
    } catch (const std::exception& e) {
        result.error = e.what();
        // Tells the page which archive failed, since both report through error.
        result.network_error = network;
    }
    return result;
}

}  // namespace talvori
