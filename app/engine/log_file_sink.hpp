#pragma once
// The automatic telemetry log file as a destination of frames: every frame's report, in the
// window's language, followed by an empty line, appended while auto-save is on.
#include <functional>
#include <string>

#include "frame_pipeline.hpp"

namespace talvori {

class LogFileSink final : public FrameSink {
  public:
    // path: where the next report goes (decided anew for every frame), empty while auto-save is
    // off; lang: the language of the report.
    LogFileSink(std::function<std::string()> path, std::function<std::string()> lang);

    // Opens, appends and closes. Throws "Erro ao salvar log: <description>" when that fails.
    void take(const DecodedFrame& frame) override;

  private:
    std::function<std::string()> path_;
    std::function<std::string()> lang_;
};

}  // namespace talvori
