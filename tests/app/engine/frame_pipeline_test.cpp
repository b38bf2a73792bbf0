// Frames through the pipeline: every sink, in order; a failing sink tells once and stops nobody.
#include "frame_pipeline.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace talvori {
namespace {

using ::testing::ElementsAre;

// Writes "<name>:<source label>" to a shared trace; fails while failing is set.
class TraceSink final : public FrameSink {
  public:
    // Keeps a reference to the trace, which must outlive the sink.
    TraceSink(std::string name, std::vector<std::string>& trace)
        : name_(std::move(name)), trace_(trace) {}
    // Throws before writing, so a failing sink leaves no entry in the trace.
    void take(const DecodedFrame& frame) override {
        if (failing) throw std::runtime_error("[-] " + name_ + " failed on " + frame.source_label);
        trace_.push_back(name_ + ":" + frame.source_label);
    }
    bool failing = false;

  private:
    std::string name_;
    std::vector<std::string>& trace_;
};

// A frame with only its source label set, which is all the trace uses.
DecodedFrame frame_from(std::string label) {
    DecodedFrame f;
    f.source_label = std::move(label);
    return f;
}

TEST(FramePipeline, EverySinkTakesEveryFrameInOrderAndAFailureIsToldOncePerStreak) {
    std::vector<std::string> trace, status;
    // Gathers the status lines the pipeline reports when a sink fails.
    FramePipeline pipeline([&](const std::string& line) { status.push_back(line); });
    TraceSink window("window", trace), file("file", trace), terminal("terminal", trace);
    // Sinks take each frame in the order they were added, as the trace shows.
    pipeline.add_sink(window);
    pipeline.add_sink(file);
    pipeline.add_sink(terminal);

    pipeline.push(frame_from("a"));
    file.failing = true;
    // file fails on b and on c, one streak: only b's failure is told, and window and terminal
    // still take both frames.
    pipeline.push(frame_from("b"));
    pipeline.push(frame_from("c"));
    file.failing = false;
    // A success on d ends the streak, so the failure on e is told again.
    pipeline.push(frame_from("d"));
    file.failing = true;
    pipeline.push(frame_from("e"));
    // Once removed, window takes no more frames. f reaches the still-failing file without a new
    // status line, then terminal.
    pipeline.remove_sink(window);
    pipeline.push(frame_from("f"));

    EXPECT_THAT(trace, ElementsAre("window:a", "file:a", "terminal:a", "window:b", "terminal:b",
                                   "window:c", "terminal:c", "window:d", "file:d", "terminal:d",
                                   "window:e", "terminal:e", "terminal:f"));
    EXPECT_THAT(status, ElementsAre("[-] file failed on b", "[-] file failed on e"));
}

}  // namespace
}  // namespace talvori
