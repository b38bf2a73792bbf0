/*
 * Wraps an optional archive sink so its failures never reach the frame pipeline. Each call goes
 * through one guard that reports the first failure of a run and clears the header's trouble mark
 * once a later call succeeds.
 */
#include "window_archive.hpp"

#include <utility>

namespace talvori {

WindowArchive::WindowArchive(std::function<std::string()> lang, Report report,
                             ShowTrouble show_trouble)
    : lang_(std::move(lang)), report_(std::move(report)), show_trouble_(std::move(show_trouble)) {}

void WindowArchive::open(const Settings& settings) {
    if (!config_truth(settings.archive_enabled)) return;
    try {
        sink_ = std::make_unique<ArchiveSink>(archive_file(settings), station_of(settings), lang_);
    } catch (const std::exception& e) {
        fail(archive_status_line(e, lang_()));
    }
}

void WindowArchive::take(const DecodedFrame& frame) {
    attempt([&] { sink_->take(frame); });
}

void WindowArchive::flush() {
    attempt([&] { sink_->flush(); });
}

void WindowArchive::attempt(const std::function<void()>& work) {
    if (!sink_) return;
    try {
        work();
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    // std::exchange clears the flag and returns its old value, so the header hears of a recovery
    // only once.
    if (std::exchange(failing_, false)) show_trouble_(false);
}

void WindowArchive::fail(const std::string& line) {
    // Only the start of a failing run is reported; later failures stay silent until a success
    // resets failing_.
    if (std::exchange(failing_, true)) return;
    report_(line);
    show_trouble_(true);
}

}  // namespace talvori
