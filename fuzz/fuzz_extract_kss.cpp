// Recording extraction over any content: every extracted frame holds the signature, and the first
// one decodes with the time stamp in force. Decoding the others would only repeat the frame
// target at a fraction of the speed.
#include "frame_decoder.hpp"
#include "recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvori::RecordingFrames frames(talvori::ByteView(data, size));
    bool first = true;
    while (const auto f = frames.next()) {
        if (talvori::find_signature(f->frame) == std::string_view::npos) __builtin_trap();
        if (first) (void)talvori::parse_talvori_frame(f->frame, "Fuzz", f->rx_time);
        first = false;
    }
    return 0;
}
