#pragma once
// The telemetry archive as a destination of frames. Frames are stored in batches: a batch is
// committed by flush() (the window calls it at the end of each pump run) or when 250 ms have
// passed since it began, whichever comes first, so a crash loses at most one batch. A batch that
// fails (a full disk, a file size limit, a lock held too long) is kept in memory, up to
// ARCHIVE_KEPT_FRAMES frames, and stored again with the next commit.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "archive_writer.hpp"
#include "frame_pipeline.hpp"

namespace talvori {

inline constexpr std::chrono::milliseconds ARCHIVE_BATCH_AGE{250};
// Frames of failed batches kept for the next commit; later ones are lost until it works again.
inline constexpr std::size_t ARCHIVE_KEPT_FRAMES = 20000;

// A reception a batch newly stored, with what a queueing rule asks of it.
struct StoredReception {
    std::int64_t id = 0;  // the reception's id in the archive
    TimeOrigin time_origin = TimeOrigin::manual;
    bool has_signature = false;  // the frame holds the beacon signature
};

class ArchiveSink final : public FrameSink {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Told the receptions newly stored by each batch, once it is committed (to queue them for
    // forwarding).
    using CommittedHandler = std::function<void(std::span<const StoredReception> stored)>;

    // Opens the archive; throws ArchiveError when it cannot be used (see archive_status_line).
    ArchiveSink(const std::filesystem::path& path, std::string station,
                std::function<std::string()> lang, Clock clock = std::chrono::steady_clock::now);
    // Commits what is left; a failure then is not reported.
    ~ArchiveSink() override;

    // Adds the frame to the batch. Throws "<archive_failed><reason>" when the archive fails;
    // the batch is then kept (see kept()) and stored again with the next commit.
    void take(const DecodedFrame& frame) override;
    // Commits the batch, if any, with the kept frames first; throws like take.
    void flush();

    // Frames taken, frames of failed batches waiting for the next commit, and frames lost
    // because ARCHIVE_KEPT_FRAMES were waiting already.
    std::size_t taken() const { return taken_; }
    std::size_t kept() const { return kept_.size(); }
    std::size_t lost() const { return lost_; }

    // Every handler is told each committed batch, in the order they were added.
    void add_committed_handler(CommittedHandler handler);

  private:
    void commit();
    void store(const DecodedFrame& frame);
    // The open batch failed: its frames join the kept ones, as many as the bound allows.
    void keep_batch();

    ArchiveWriter writer_;
    std::function<std::string()> lang_;
    Clock clock_;
    std::chrono::steady_clock::time_point batch_began_{};
    std::vector<StoredReception> new_receptions_;
    // The open batch's frames, their texts left out: the first batch_size_ of batch_, whose
    // other elements keep their room for the next frames.
    std::vector<DecodedFrame> batch_;
    std::size_t batch_size_ = 0;
    std::vector<DecodedFrame> kept_;  // of failed batches, oldest first
    std::size_t taken_ = 0;
    std::size_t lost_ = 0;
    std::vector<CommittedHandler> committed_handlers_;
};

// The one status line of an archive that cannot be opened, in lang.
std::string archive_status_line(const std::exception& why, std::string_view lang);

}  // namespace talvori
