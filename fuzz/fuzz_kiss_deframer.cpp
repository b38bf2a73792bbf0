// The KISS deframer on any byte stream, cut into blocks of any size (the first byte chooses it):
// every frame it hands out is FEND, at least two bytes without a FEND, FEND, and a frame said to
// hold the marker holds it.
#include <algorithm>
#include <string_view>

#include "kiss.hpp"
#include "kiss_deframer.hpp"

constexpr std::string_view MARKER = "TL1.0";

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using talvori::KISS_FEND;
    if (size == 0) return 0;
    const std::size_t block = 1 + data[0] % 64;
    talvori::KissDeframer deframer(
        {.marker = MARKER, .held_limit = 96, .step = 0, .single_block = false});
    for (std::size_t at = 1; at < size; at += block) {
        deframer.feed(talvori::ByteView(data + at, std::min(block, size - at)));
        while (const auto event = deframer.next()) {
            if (event->kind != talvori::KissEvent::Kind::frame) continue;
            const talvori::ByteView f = event->frame;
            if (f.size() < 4 || f.front() != KISS_FEND || f.back() != KISS_FEND) __builtin_trap();
            if (std::count(f.begin(), f.end(), KISS_FEND) != 2) __builtin_trap();
            if (event->marked &&
                std::search(f.begin(), f.end(), MARKER.begin(), MARKER.end()) == f.end())
                __builtin_trap();
        }
    }
    return 0;
}
