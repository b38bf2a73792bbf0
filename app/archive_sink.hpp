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

class ArchiveSink final : public FrameSink {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Told the receptions newly stored by each batch, once it is committed (to queue them for
    // forwarding).
    using CommittedHandler = std::function<void(std::span<const std::int64_t> reception_ids)>;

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

    void on_committed(CommittedHandler handler) { on_committed_ = std::move(handler); }

  private:
    void commit();

    ArchiveWriter writer_;
    std::function<std::string()> lang_;
    Clock clock_;
    std::chrono::steady_clock::time_point batch_began_{};
    std::vector<std::int64_t> new_receptions_;
    CommittedHandler on_committed_;
};

// The one status line of an archive that cannot be opened, in lang.
std::string archive_status_line(const std::exception& why, std::string_view lang);

}  // namespace talvori
