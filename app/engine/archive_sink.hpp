#pragma once
// The telemetry archive as a destination of frames. Frames are stored in batches: a batch is
// committed by flush() (the window calls it at the end of each pump run) or when 250 ms have
// passed since it began, whichever comes first, so a crash loses at most one batch.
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
    // the batch is then lost and the next frame begins a new one.
    void take(const DecodedFrame& frame) override;
    // Commits the batch, if any; throws like take.
    void flush();

    // Every handler is told each committed batch, in the order they were added.
    void add_committed_handler(CommittedHandler handler);

  private:
    void commit();

    ArchiveWriter writer_;
    std::function<std::string()> lang_;
    Clock clock_;
    std::chrono::steady_clock::time_point batch_began_{};
    std::vector<StoredReception> new_receptions_;
    std::vector<CommittedHandler> committed_handlers_;
};

// The one status line of an archive that cannot be opened, in lang.
std::string archive_status_line(const std::exception& why, std::string_view lang);

}  // namespace talvori
