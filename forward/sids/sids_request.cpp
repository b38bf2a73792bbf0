/*
 * Builds the SatNOGS DB telemetry form for one received frame, then renders it either as a
 * form-encoded body or as readable text for a dry run. sids_fields gathers the station's data, the
 * reception time and the frame: unwrap_kiss takes the KISS envelope off the frame, and what is
 * left becomes upper-case hex. form_encode then percent-encodes each name and value. The helpers
 * in the anonymous namespace serve these steps and hold no state.
 */
#include "sids_request.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cmath>

#include "kiss.hpp"

namespace talvori {
namespace {

std::string hemisphere(double degrees, char positive, char negative) {
    return fmt::format("{:.5f}{}", std::fabs(degrees), degrees < 0 ? negative : positive);
}

// Writes the high nibble first, two digits a byte, with no separators: bytes 0x0A 0xF3 give
// "0AF3". An empty input gives an empty string.
std::string upper_hex(ByteView data) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() * 2);
    for (const std::uint8_t b : data) {
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0x0F];
    }
    return out;
}

// These characters pass through form encoding unchanged; every other character is escaped.
bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void append_encoded(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (unreserved(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
}

}  // namespace

std::string_view program_version() {
    return TALVORI_VERSION;
}

// floor, not truncation, keeps an instant before the epoch on the day before with a positive time
// of day: -1 ms gives "1969-12-31T23:59:59.999Z", and 1500 gives "1970-01-01T00:00:01.500Z".
std::string sids_timestamp(std::int64_t utc_ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds(utc_ms)};
    const auto day = floor<days>(t);
    const year_month_day ymd(day);
    const hh_mm_ss hms(t - day);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(ymd.year()),
                       static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                       hms.hours().count(), hms.minutes().count(), hms.seconds().count(),
                       hms.subseconds().count());
}

std::string sids_longitude(double degrees) {
    return hemisphere(degrees, 'E', 'W');
}

std::string sids_latitude(double degrees) {
    return hemisphere(degrees, 'N', 'S');
}

// The order of these entries is the order of the fields in the encoded body and in the dry-run
// text.
FormFields sids_fields(const SidsStation& station, std::int64_t received_ms, ByteView raw) {
    return {
        {"noradID", std::to_string(station.norad_id)},
        {"source", station.callsign},
        {"timestamp", sids_timestamp(received_ms)},
        {"frame", upper_hex(unwrap_kiss(raw))},
        {"locator", "longLat"},
        {"longitude", sids_longitude(station.longitude)},
        {"latitude", sids_latitude(station.latitude)},
        {"version", std::string(program_version())},
    };
}

std::string form_encode(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // '&' goes only between pairs, so an empty list gives an empty string and no pair has a
        // trailing separator.
        if (!out.empty()) out += '&';
        append_encoded(out, name);
        out += '=';
        append_encoded(out, value);
    }
    return out;
}

std::string sids_request_text(std::string_view url, const FormFields& fields) {
    std::string out = fmt::format("POST {}\n", url);
    // Values are printed unencoded, so the dry run shows what the fields hold, not how they look
    // on the wire.
    for (const auto& [name, value] : fields) out += fmt::format("  {}={}\n", name, value);
    return out;
}

}  // namespace talvori
