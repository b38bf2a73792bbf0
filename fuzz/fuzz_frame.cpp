// Any bytes decode to a record and a report in both languages; nothing throws or crashes. Decoded
// over the record of the run before, the bytes give the same record as decoded fresh.
#include "frame_decoder.hpp"
#include "frame_report.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const talvori::ByteView bytes(data, size);
    const auto r = talvori::parse_talvori_frame(bytes, "Fuzz", talvori::RxTime{}, "en");
    (void)talvori::format_talvori_log(r, "pt");
    if (r.is_valid != (r.total_length >= 5)) __builtin_trap();
    static talvori::DecodedFrame reused;
    talvori::parse_talvori_frame_into(reused, bytes, "Fuzz", talvori::RxTime{}, "en");
    if (!(reused == r)) __builtin_trap();
    return 0;
}
