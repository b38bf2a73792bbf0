// The hex reader of the command line and the injector: valid text reads back the same bytes
// from its canonical form; invalid text always says why.
#include "hex.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto r = talvori::read_hex(text);
    if (!r.bytes) {
        if (r.error.empty()) __builtin_trap();
        return 0;
    }
    const auto again = talvori::read_hex(talvori::to_hex(*r.bytes));
    if (!again.bytes || *again.bytes != *r.bytes) __builtin_trap();
    return 0;
}
