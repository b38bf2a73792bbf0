#pragma once
// Decoded frames for the window tests: beacons with chosen values, the two built-in frames and
// a frame without telemetry, all received at one fixed instant.
#include <gtest/gtest.h>

#include "beacon_builder.hpp"
#include "builtin_frames.hpp"
#include "hex.hpp"

namespace talvori {

// 2026-09-06 14:03:22 UTC.
inline RxTime test_time() {
    return RxTime(std::chrono::milliseconds(1'788'703'402'000));
}

inline DecodedFrame beacon_frame(const tools::BeaconValues& values, RxTime at = test_time()) {
    const Bytes frame = tools::ax25_ui_frame("CQ", "QT7KNX", tools::beacon_payload(values));
    return parse_talvori_frame(frame, "AGWPE-RAW:P0", at);
}

inline DecodedFrame hex_frame(std::string_view hex, std::string_view source = "Manual") {
    const HexResult bytes = read_hex(hex);
    EXPECT_TRUE(bytes.bytes) << bytes.error;
    return parse_talvori_frame(bytes.bytes.value_or(Bytes{}), source, test_time());
}

// A foreign AX.25 frame: counted and logged, without telemetry. (Its callsigns have no "P",
// whose shifted byte would show as a no-break space that the log box reads back as a blank.)
inline DecodedFrame foreign_frame() {
    const std::string text = "hello from somewhere else";
    const Bytes info(text.begin(), text.end());
    return parse_talvori_frame(tools::ax25_ui_frame("CQ", "LU1ABC", info), "KISS-TCP", test_time());
}

// A foreign frame whose report the log box reads back changed: its text dump holds a no-break
// space (the shifted "P" of the source callsign), a lone CR and a CR LF.
inline DecodedFrame awkward_text_frame() {
    const std::string text = "line one\rline two\r\nline three";
    const Bytes info(text.begin(), text.end());
    return parse_talvori_frame(tools::ax25_ui_frame("CQ", "PY2QP", info), "KISS-TCP", test_time());
}

}  // namespace talvori
