// The KISS stream deframer on any byte stream: every frame it hands out is FEND, at least two
// bytes without a FEND, FEND, and no frame is larger than its buffer limit.
#include <algorithm>

#include "kiss.hpp"
#include "kiss_deframer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    talvori::KissDeframer deframer;
    for (std::size_t i = 0; i < size; ++i) {
        const auto frame = deframer.push(data[i]);
        if (!frame) continue;
        const auto& f = *frame;
        if (f.size() < 4 || f.size() > talvori::KISS_MAX_BUFFER + 1) __builtin_trap();
        if (f.front() != talvori::KISS_FEND || f.back() != talvori::KISS_FEND) __builtin_trap();
        if (std::count(f.begin(), f.end(), talvori::KISS_FEND) != 2) __builtin_trap();
    }
    return 0;
}
