// KISS: unwrapping never fails, and escaping then unwrapping gives the payload back.
#include "kiss.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const talvori::ByteView bytes(data, size);
    (void)talvori::unwrap_kiss(bytes);
    if (size > 0 && talvori::unwrap_kiss(talvori::kiss_frame(0x00, bytes)) !=
                        talvori::Bytes(data, data + size)) {
        __builtin_trap();
    }
    return 0;
}
