#include "decoder/kiss.hpp"

namespace talvori {

Bytes kiss_unescape(ByteView data) {
    Bytes out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::uint8_t b = data[i];
        if (b != KISS_FESC || i + 1 == data.size()) {
            out.push_back(b);
            continue;
        }
        // FESC followed by anything but TFEND/TFESC keeps the FESC and drops the other byte.
        const std::uint8_t next = data[++i];
        out.push_back(next == KISS_TFEND ? KISS_FEND : KISS_FESC);
    }
    return out;
}

Bytes unwrap_kiss(ByteView data) {
    if (data.empty() || data.front() != KISS_FEND) return Bytes(data.begin(), data.end());
    std::size_t begin = 0, end = data.size();
    while (begin < end && data[begin] == KISS_FEND) ++begin;
    while (end > begin && data[end - 1] == KISS_FEND) --end;
    if (begin == end) return Bytes(data.begin(), data.end());
    // data[begin] is the command byte, whatever its value.
    return kiss_unescape(data.subspan(begin + 1, end - begin - 1));
}

}  // namespace talvori
