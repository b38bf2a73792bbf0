#pragma once
// The SatNOGS DB telemetry request (SiDS): one POST per frame, form-encoded
// (application/x-www-form-urlencoded), no authentication. Fields:
//   noradID    the satellite's NORAD catalogue number
//   source     the station's call sign
//   timestamp  the reception instant, ISO 8601 UTC with milliseconds: 2026-09-06T14:03:23.560Z
//   frame      the AX.25 frame without HDLC flags and CRC, upper-case hex without blanks
//   locator    "longLat"
//   longitude  decimal degrees with the hemisphere: 8.95564E (west is W)
//   latitude   decimal degrees with the hemisphere: 49.73145N (south is S)
//   version    the sending program's version
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bytes.hpp"

namespace talvori {

inline constexpr std::string_view DEFAULT_SIDS_URL = "https://db.satnogs.org/api/telemetry/";

// This program's version, as the build names it.
std::string_view program_version();

struct SidsStation {
    std::int64_t norad_id = 0;
    std::string callsign;
    double latitude = 0.0;   // north positive
    double longitude = 0.0;  // east positive
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

std::string sids_timestamp(std::int64_t utc_ms);
std::string sids_longitude(double degrees);
std::string sids_latitude(double degrees);

// The fields for a frame received at received_ms; raw is the frame as it was received (a KISS
// envelope is taken off).
FormFields sids_fields(const SidsStation& station, std::int64_t received_ms, ByteView raw);

// name=value pairs joined by '&', each percent-encoded (blank as '+').
std::string form_encode(const FormFields& fields);

// The request as text, for a dry run: "POST URL" and one "  name=value" line a field.
std::string sids_request_text(std::string_view url, const FormFields& fields);

}  // namespace talvori
