#pragma once
// The sound modem a client connects to when none is named: one on this machine, at the
// protocol's usual port.

namespace talvori {

inline constexpr const char* DEFAULT_HOST = "127.0.0.1";
inline constexpr int DEFAULT_AGWPE_PORT = 8100;
inline constexpr int DEFAULT_KISS_PORT = 8001;

}  // namespace talvori
