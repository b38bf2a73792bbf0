#pragma once
// The station's telemetry archive: one sink of the frame pipeline, always in its place, holding
// the archive the plan names, or none. An archive that cannot be opened or fails is told once in
// a status line and marked as trouble while it stays so; frames go on to the other sinks all the
// same.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "archive_sink.hpp"
#include "frame_pipeline.hpp"

namespace talvori {

// Frames the open archive was given, and how many of them it stored (or held already).
struct ArchiveTally {
    std::size_t taken = 0, stored = 0;
};

class StationArchive final : public FrameSink {
  public:
    using Report = std::function<void(const std::string& line)>;
    using ShowTrouble = std::function<void(bool trouble)>;

    StationArchive(std::function<std::string()> lang, Report report, ShowTrouble show_trouble);

    // Commits and closes the open archive, then opens the one at path; a failure is reported.
    void open(const std::filesystem::path& path, const std::string& station);
    // Commits and closes the open archive, if any.
    void close();
    // The open archive, or nullptr (none asked for, or it could not be opened).
    ArchiveSink* sink() { return sink_.get(); }

    // Never throws: a failure is reported when it begins, and again only after the archive has
    // worked in between.
    void take(const DecodedFrame& frame) override;
    // Commits the batch; fails like take.
    void flush();
    ArchiveTally tally() const;

  private:
    void attempt(const std::function<void()>& work);
    void fail(const std::string& line);

    std::function<std::string()> lang_;
    Report report_;
    ShowTrouble show_trouble_;
    std::unique_ptr<ArchiveSink> sink_;
    bool failing_ = false;
    bool told_lost_ = false;  // that frames are lost while ARCHIVE_KEPT_FRAMES wait
};

}  // namespace talvori
