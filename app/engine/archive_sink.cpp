#include "archive_sink.hpp"

#include <stdexcept>

#include "catalogue.hpp"

namespace talvori {

ArchiveSink::ArchiveSink(const std::filesystem::path& path, std::string station,
                         std::function<std::string()> lang, Clock clock)
    : writer_(path, std::move(station)), lang_(std::move(lang)), clock_(std::move(clock)) {}

ArchiveSink::~ArchiveSink() {
    try {
        commit();
    } catch (const std::exception&) {
        // Closing: there is nobody left to tell.
    }
}

void ArchiveSink::take(const DecodedFrame& frame) {
    try {
        if (!writer_.in_batch()) batch_began_ = clock_();
        if (const auto id = writer_.add(frame)) {
            new_receptions_.push_back({*id, frame.time_origin, frame.is_telemetry});
        }
        if (clock_() - batch_began_ >= ARCHIVE_BATCH_AGE) commit();
    } catch (const ArchiveError& e) {
        new_receptions_.clear();
        throw std::runtime_error(std::string(t(lang_(), "archive_failed")) + e.what());
    }
}

void ArchiveSink::flush() {
    try {
        commit();
    } catch (const ArchiveError& e) {
        throw std::runtime_error(std::string(t(lang_(), "archive_failed")) + e.what());
    }
}

void ArchiveSink::add_committed_handler(CommittedHandler handler) {
    committed_handlers_.push_back(std::move(handler));
}

void ArchiveSink::commit() {
    if (!writer_.in_batch()) return;
    std::vector<StoredReception> stored;
    stored.swap(new_receptions_);
    writer_.commit();
    if (stored.empty()) return;
    for (const CommittedHandler& handler : committed_handlers_) handler(stored);
}

std::string archive_status_line(const std::exception& why, std::string_view lang) {
    return std::string(t(lang, "archive_unavailable")) + why.what();
}

}  // namespace talvori
