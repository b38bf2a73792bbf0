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

namespace {

// What the writer stores of a frame, over a copy made before: its texts are left out, and the
// copy's room is used again, so the open batch costs no allocation once its first batch is over.
void assign_storable(DecodedFrame& copy, const DecodedFrame& frame) {
    copy.source_label = frame.source_label;
    copy.raw_input_bytes = frame.raw_input_bytes;
    copy.is_telemetry = frame.is_telemetry;
    copy.telemetry = frame.telemetry;
    copy.rx_time = frame.rx_time;
    copy.time_origin = frame.time_origin;
}

}  // namespace

void ArchiveSink::take(const DecodedFrame& frame) {
    ++taken_;
    try {
        if (!writer_.in_batch()) batch_began_ = clock_();
        if (batch_size_ == batch_.size()) batch_.emplace_back();
        assign_storable(batch_[batch_size_++], frame);
        store(frame);
        if (clock_() - batch_began_ >= ARCHIVE_BATCH_AGE) commit();
    } catch (const ArchiveError& e) {
        keep_batch();
        throw std::runtime_error(std::string(t(lang_(), "archive_failed")) + e.what());
    }
}

void ArchiveSink::flush() {
    try {
        commit();
    } catch (const ArchiveError& e) {
        keep_batch();
        throw std::runtime_error(std::string(t(lang_(), "archive_failed")) + e.what());
    }
}

void ArchiveSink::add_committed_handler(CommittedHandler handler) {
    committed_handlers_.push_back(std::move(handler));
}

void ArchiveSink::store(const DecodedFrame& frame) {
    if (const auto id = writer_.add(frame))
        new_receptions_.push_back({*id, frame.time_origin, frame.is_telemetry});
}

void ArchiveSink::commit() {
    if (!writer_.in_batch() && kept_.empty()) return;
    // The kept frames go first, into the same transaction: stored with it or kept again.
    for (const DecodedFrame& frame : kept_) store(frame);
    std::vector<StoredReception> stored;
    stored.swap(new_receptions_);
    writer_.commit();
    kept_.clear();
    batch_size_ = 0;
    if (stored.empty()) return;
    for (const CommittedHandler& handler : committed_handlers_) handler(stored);
}

void ArchiveSink::keep_batch() {
    // The writer dropped the transaction: none of its receptions were stored.
    new_receptions_.clear();
    for (std::size_t i = 0; i < batch_size_; ++i) {
        if (kept_.size() < ARCHIVE_KEPT_FRAMES)
            kept_.push_back(std::move(batch_[i]));
        else
            ++lost_;
    }
    batch_size_ = 0;
}

std::string archive_status_line(const std::exception& why, std::string_view lang) {
    return std::string(t(lang, "archive_unavailable")) + why.what();
}

}  // namespace talvori
