#pragma once
// Byte strings and the reception instant shared by every layer.
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace talvori {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// A reception instant: UTC, to the millisecond.
using RxTime = std::chrono::sys_time<std::chrono::milliseconds>;

// Milliseconds since the Unix epoch, as the archive and the JSON lines keep an instant.
inline std::int64_t ms_of(RxTime t) {
    return t.time_since_epoch().count();
}

}  // namespace talvori
