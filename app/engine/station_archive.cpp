/*
 * Wraps an optional ArchiveSink so that its failures become a status line and a trouble flag
 * instead of exceptions. open and close bracket the sink's life, and take and flush both run
 * through attempt. attempt catches a failure and reports it through fail, and it clears the
 * trouble once the sink has no kept frames left. failing_ and told_lost_ make each report happen
 * once per failing stretch.
 */
#include "station_archive.hpp"

#include <fmt/format.h>

#include <utility>

#include "catalogue.hpp"

namespace talvori {

StationArchive::StationArchive(std::function<std::string()> lang, Report report,
                               ShowTrouble show_trouble)
    : lang_(std::move(lang)), report_(std::move(report)), show_trouble_(std::move(show_trouble)) {}

void StationArchive::open(const std::filesystem::path& path, const std::string& station) {
    // Closing first commits the previous archive's batch and clears any trouble it showed, so a
    // failed open begins a fresh stretch and is reported.
    close();
    try {
        sink_ = std::make_unique<ArchiveSink>(path, station, lang_);
    } catch (const std::exception& e) {
        fail(archive_status_line(e, lang_()));
    }
}

void StationArchive::close() {
    flush();
    sink_.reset();
    if (std::exchange(failing_, false) && show_trouble_) show_trouble_(false);
}

void StationArchive::take(const DecodedFrame& frame) {
    attempt([&] { sink_->take(frame); });
}

void StationArchive::flush() {
    attempt([&] { sink_->flush(); });
}

void StationArchive::attempt(const std::function<void()>& work) {
    if (!sink_) return;
    try {
        work();
    } catch (const std::exception& e) {
        fail(e.what());
        // Lost frames are told once per failing stretch; told_lost_ is reset only when a later
        // attempt succeeds with nothing kept.
        if (sink_->lost() != 0 && !std::exchange(told_lost_, true))
            report_(fmt::format(fmt::runtime(t(lang_(), "archive_kept_full")),
                                fmt::arg("kept", ARCHIVE_KEPT_FRAMES)));
        return;
    }
    // Working again once the kept frames are stored too.
    if (sink_->kept() != 0) return;
    told_lost_ = false;
    if (std::exchange(failing_, false) && show_trouble_) show_trouble_(false);
}

ArchiveTally StationArchive::tally() const {
    if (!sink_) return {};
    // Frames still kept in memory or lost count as taken but not stored: 10 taken, 2 kept and 1
    // lost give 7 stored.
    return {.taken = sink_->taken(), .stored = sink_->taken() - sink_->kept() - sink_->lost()};
}

void StationArchive::fail(const std::string& line) {
    // Only the first failure of a stretch is reported; later ones return here until attempt or
    // close clears failing_.
    if (std::exchange(failing_, true)) return;
    report_(line);
    if (show_trouble_) show_trouble_(true);
}

}  // namespace talvori
