#pragma once
// What a frame must look like to be delivered (the modem's plausibility rule).
//
// Every frame whose FCS holds must carry a well-formed AX.25 address field: 2 to 10 addresses
// of 7 bytes (destination, source, up to 8 digipeaters), each a callsign of 1 to 6 upper-case
// letters or digits shifted left by one and padded with shifted blanks (no character after a
// blank), then an SSID byte whose extension bit (bit 0) is set on the last address only; then at
// least a control byte.
//
// A frame made whole by flipping bits (the bit-fix) must moreover be a UI frame: control 0x03
// followed by a PID byte. The FCS leaves one wrong guess in 65,536 through; a fix tries many
// guesses on a damaged frame, so the rule above, which random bits meet about once in 10^16,
// is what keeps fixing from inventing frames out of noise. It cannot see wrong bytes in the
// information field of a real frame; text can (see frame_fixer.hpp for when that is asked).
#include "bytes.hpp"

namespace talvori {

inline constexpr std::size_t AX25_ADDRESS_SIZE = 7;
inline constexpr std::uint8_t AX25_CONTROL_UI = 0x03;

// The length of the address field when frame (without FCS) starts with a well-formed one and
// has a control byte after it; 0 otherwise.
std::size_t ax25_address_field_size(ByteView frame);

// The rule for frames that passed the FCS as received.
bool plausible_ax25(ByteView frame);

// The stricter rule for frames that passed the FCS only after bits were flipped.
bool plausible_fixed_ax25(ByteView frame);

// Whether a UI frame's information field (after the PID) is text: at least one byte, each
// printable ASCII, CR or LF. A random byte is one of these 97 values in 256, so the bursts of
// wrong bytes that an FCS collision leaves in a frame seldom all are.
bool text_information(ByteView frame);

}  // namespace talvori
