#pragma once
// The one road of a decoded frame: a source (the live feed, the injector's batch, a recording)
// pushes every frame, in order, to each registered sink (the window's intake, the automatic log
// file, the terminal's text). A new destination for frames is one FrameSink and one add_sink.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame_decoder.hpp"

namespace talvori {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // Takes one frame. Throws std::exception when it fails (a full disk, say); its what() is the
    // status line that tells the operator.
    virtual void take(const DecodedFrame& frame) = 0;
};

class FramePipeline {
  public:
    // Where a failing sink's status line goes (the terminal, the window's log).
    using StatusReporter = std::function<void(const std::string& line)>;

    explicit FramePipeline(StatusReporter report_status);

    // Sinks are not owned and take frames in the order they were added.
    void add_sink(FrameSink& sink);
    void remove_sink(const FrameSink& sink);

    // Hands frame to every sink. A sink that fails never stops the others; its failure is
    // reported once, when it begins, and again only after the sink has worked in between.
    void push(const DecodedFrame& frame);

  private:
    struct Entry {
        FrameSink* sink;
        bool failing = false;
    };
    StatusReporter report_status_;
    std::vector<Entry> sinks_;
};

}  // namespace talvori
