#pragma once
// The window's telemetry archive: one more sink of the frame pipeline, committed at the end of
// each frame burst. An archive that cannot be opened or fails is told once in the log and shown
// in the header while it stays so; frames go on to the other sinks all the same.
#include <functional>
#include <memory>
#include <string>

#include "archive_sink.hpp"
#include "frame_pipeline.hpp"
#include "settings.hpp"

namespace talvori {

class WindowArchive final : public FrameSink {
  public:
    using Report = std::function<void(const std::string& line)>;
    using ShowTrouble = std::function<void(bool trouble)>;

    WindowArchive(std::function<std::string()> lang, Report report, ShowTrouble show_trouble);

    // Opens the archive the settings name when archive_enabled; nothing otherwise.
    void open(const Settings& settings);
    // The open archive, or nullptr (off, or it could not be opened).
    ArchiveSink* sink() { return sink_.get(); }

    // Never throws: a failure is reported when it begins, and again only after the archive has
    // worked in between.
    void take(const DecodedFrame& frame) override;
    // Commits the batch; fails like take.
    void flush();

  private:
    void attempt(const std::function<void()>& work);
    void fail(const std::string& line);

    std::function<std::string()> lang_;
    Report report_;
    ShowTrouble show_trouble_;
    std::unique_ptr<ArchiveSink> sink_;
    bool failing_ = false;
};

}  // namespace talvori
