// Recording extraction over any content; every extracted frame holds the signature.
#include "frame_decoder.hpp"
#include "recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvori::RecordingFrames frames(talvori::ByteView(data, size));
    while (const auto f = frames.next()) {
        if (talvori::find_signature(f->frame) == std::string_view::npos) __builtin_trap();
        (void)talvori::parse_talvori_frame(f->frame, "Fuzz", f->rx_time);
    }
    return 0;
}
