/*
 * Checks the form of an AX.25 address field and of what follows it. ax25_address_field_size walks
 * 7-byte addresses until one has its extension bit set, and every other check builds on the length
 * it returns: 0 means "not well-formed".
 */
#include "ax25_check.hpp"

#include <algorithm>

namespace talvori {
namespace {

constexpr std::size_t MAX_ADDRESSES = 10;
constexpr std::size_t CALLSIGN_SIZE = 6;

bool callsign_char(std::uint8_t shifted) {
    // Callsign bytes are characters shifted left by one, so bit 0 must be clear.
    if (shifted & 1) return false;  // an extension bit inside the callsign
    const char c = static_cast<char>(shifted >> 1);
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool valid_address(ByteView a) {
    std::size_t length = 0;
    while (length < CALLSIGN_SIZE && callsign_char(a[length])) ++length;
    if (length == 0) return false;
    for (std::size_t i = length; i < CALLSIGN_SIZE; ++i) {
        if (a[i] != (' ' << 1)) return false;
    }
    return true;
}

}  // namespace

std::size_t ax25_address_field_size(ByteView frame) {
    for (std::size_t n = 0; n < MAX_ADDRESSES; ++n) {
        const std::size_t at = n * AX25_ADDRESS_SIZE;
        // The address plus one byte for control must fit: with two addresses the frame needs at
        // least 15 bytes.
        if (frame.size() < at + AX25_ADDRESS_SIZE + 1) return 0;  // room for the control byte
        if (!valid_address(frame.subspan(at, AX25_ADDRESS_SIZE))) return 0;
        if (frame[at + AX25_ADDRESS_SIZE - 1] & 1) {
            // The extension bit on the first address (n == 0) would mean a single address, which
            // is too few.
            return n >= 1 ? at + AX25_ADDRESS_SIZE : 0;
        }
    }
    // Ten addresses with no extension bit set are rejected.
    return 0;
}

bool plausible_ax25(ByteView frame) {
    return ax25_address_field_size(frame) != 0;
}

bool plausible_fixed_ax25(ByteView frame) {
    const std::size_t address = ax25_address_field_size(frame);
    return address != 0 && frame.size() >= address + 2 && frame[address] == AX25_CONTROL_UI;
}

bool text_information(ByteView frame) {
    const std::size_t address = ax25_address_field_size(frame);
    // With address 0, start is 2 but the frame is rejected by the next line anyway.
    const std::size_t start = address + 2;  // after control and PID
    if (address == 0 || frame.size() <= start) return false;
    return std::all_of(frame.begin() + std::ptrdiff_t(start), frame.end(), [](std::uint8_t c) {
        return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n';
    });
}

}  // namespace talvori
