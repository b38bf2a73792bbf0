#include "kiss.hpp"

#include <cstring>

namespace talvori {

namespace {

// kiss_unescape over out, whose room is kept.
void kiss_unescape_into(Bytes& out, ByteView data) {
    out.clear();
    out.reserve(data.size());
    const std::uint8_t* p = data.data();
    const std::uint8_t* const end = p + data.size();
    while (p != end) {
        // The bytes up to the next FESC go over as one block.
        const void* found = std::memchr(p, KISS_FESC, static_cast<std::size_t>(end - p));
        const auto* fesc = found ? static_cast<const std::uint8_t*>(found) : end;
        out.insert(out.end(), p, fesc);
        if (fesc == end) break;
        if (fesc + 1 == end) {  // a trailing FESC is kept
            out.push_back(KISS_FESC);
            break;
        }
        // FESC followed by anything but TFEND/TFESC keeps the FESC and drops the other byte.
        out.push_back(fesc[1] == KISS_TFEND ? KISS_FEND : KISS_FESC);
        p = fesc + 2;
    }
}

}  // namespace

Bytes kiss_unescape(ByteView data) {
    Bytes out;
    kiss_unescape_into(out, data);
    return out;
}

Bytes kiss_escape(ByteView data) {
    Bytes out;
    out.reserve(data.size() + data.size() / 16 + 2);
    for (std::uint8_t b : data) {
        if (b == KISS_FEND) {
            out.insert(out.end(), {KISS_FESC, KISS_TFEND});
        } else if (b == KISS_FESC) {
            out.insert(out.end(), {KISS_FESC, KISS_TFESC});
        } else {
            out.push_back(b);
        }
    }
    return out;
}

Bytes kiss_frame(std::uint8_t command, ByteView payload) {
    Bytes out{KISS_FEND, command};
    const Bytes escaped = kiss_escape(payload);
    out.insert(out.end(), escaped.begin(), escaped.end());
    out.push_back(KISS_FEND);
    return out;
}

Bytes unwrap_kiss(ByteView data) {
    Bytes out;
    unwrap_kiss_into(out, data);
    return out;
}

void unwrap_kiss_into(Bytes& out, ByteView data) {
    if (data.empty() || data.front() != KISS_FEND) {
        out.assign(data.begin(), data.end());
        return;
    }
    std::size_t begin = 0, end = data.size();
    while (begin < end && data[begin] == KISS_FEND) ++begin;
    while (end > begin && data[end - 1] == KISS_FEND) --end;
    if (begin == end) {
        out.assign(data.begin(), data.end());
        return;
    }
    // data[begin] is the command byte, whatever its value.
    kiss_unescape_into(out, data.subspan(begin + 1, end - begin - 1));
}

}  // namespace talvori
