#pragma once
// KISS envelope: FEND, a command byte, the escaped payload, FEND.
// Escapes inside the payload: FESC TFEND -> FEND, FESC TFESC -> FESC.
#include "bytes.hpp"

namespace talvori {

inline constexpr std::uint8_t KISS_FEND = 0xC0;
inline constexpr std::uint8_t KISS_FESC = 0xDB;
inline constexpr std::uint8_t KISS_TFEND = 0xDC;
inline constexpr std::uint8_t KISS_TFESC = 0xDD;

// The frame without its KISS envelope, or the input unchanged when it has none.
Bytes unwrap_kiss(ByteView data);
// The same written over out, whose room is kept; data must not lie in out.
void unwrap_kiss_into(Bytes& out, ByteView data);

// KISS un-escaping of a payload: FESC TFEND -> FEND, FESC TFESC -> FESC, FESC x -> FESC
// (x dropped), a trailing FESC is kept.
Bytes kiss_unescape(ByteView data);

// KISS escaping, the inverse of kiss_unescape: FEND -> FESC TFEND, FESC -> FESC TFESC.
Bytes kiss_escape(ByteView data);

// One KISS frame: FEND, the command byte, the escaped payload, FEND.
Bytes kiss_frame(std::uint8_t command, ByteView payload);

}  // namespace talvori
