// The AGWPE packet reader fed from a byte stream in chunks of varying size (the first input byte
// chooses the chunk size): packets come out whole, one after the other, never taking bytes of
// the next one; an oversized header is refused.
#include <algorithm>
#include <stdexcept>

#include "agwpe_packet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    talvori::ByteView stream(data + 1, size - 1);
    talvori::AgwpePacketParser parser;
    try {
        while (!stream.empty()) {
            const std::size_t want = std::min({chunk, stream.size(), parser.missing()});
            const std::size_t took = parser.feed(stream.first(want));
            if (took > want) __builtin_trap();
            stream = stream.subspan(took);
            if (parser.missing() == 0) {
                const auto packet = parser.packet();
                if (!packet || packet->data.size() > talvori::AGWPE_MAX_DATA_LEN) __builtin_trap();
                parser = talvori::AgwpePacketParser{};
            }
        }
    } catch (const std::length_error&) {
    }
    return 0;
}
