/*
 * Hands each frame to the registered sinks in order. It catches every sink's exception, so one
 * failure never stops delivery to the others.
 */
#include "frame_pipeline.hpp"

#include <algorithm>
#include <exception>
#include <utility>

namespace talvori {

FramePipeline::FramePipeline(StatusReporter report_status)
    : report_status_(std::move(report_status)) {}

void FramePipeline::add_sink(FrameSink& sink) {
    sinks_.push_back({&sink});
}

void FramePipeline::remove_sink(const FrameSink& sink) {
    std::erase_if(sinks_, [&](const Entry& e) { return e.sink == &sink; });
}

void FramePipeline::push(const DecodedFrame& frame) {
    for (Entry& entry : sinks_) {
        try {
            entry.sink->take(frame);
            entry.failing = false;
        } catch (const std::exception& e) {
            // exchange returns the old flag, so only the first of a run of failures is reported; a
            // later success clears the flag.
            if (!std::exchange(entry.failing, true) && report_status_) report_status_(e.what());
        } catch (...) {
            if (!std::exchange(entry.failing, true) && report_status_)
                report_status_("[-] unknown failure");
        }
    }
}

}  // namespace talvori
