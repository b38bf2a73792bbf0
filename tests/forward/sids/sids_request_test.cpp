/*
 * Checks the pieces of a SIDS post: the timestamp and coordinate text, the order of the form
 * fields with the frame taken out of its KISS envelope, and the form encoding.
 */
#include "sids_request.hpp"

#include <gtest/gtest.h>

#include "kiss.hpp"

namespace talvori {
namespace {

TEST(SidsRequest, TimestampIsIsoUtcWithMillisecondsAndZ) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1788703403560, "2026-09-06T14:03:23.560Z"},
        {1835481599999, "2028-02-29T23:59:59.999Z"},  // leap day, last millisecond
        {0, "1970-01-01T00:00:00.000Z"},
        {-1, "1969-12-31T23:59:59.999Z"},
    };
    // The -1 case shows a negative time going back to the previous day's last millisecond, not
    // toward zero.
    for (const auto& [ms, text] : cases) EXPECT_EQ(sids_timestamp(ms), text) << ms;
}

// Five decimals; -0.0 counts as east, and -179.999996 rounds up to 180.00000W.
TEST(SidsRequest, CoordinatesCarryTheHemisphereInsteadOfASign) {
    EXPECT_EQ(sids_longitude(8.95564), "8.95564E");
    EXPECT_EQ(sids_longitude(-8.95564), "8.95564W");
    EXPECT_EQ(sids_latitude(49.73145), "49.73145N");
    EXPECT_EQ(sids_latitude(-33.9), "33.90000S");
    EXPECT_EQ(sids_longitude(-0.0), "0.00000E");
    EXPECT_EQ(sids_longitude(-179.999996), "180.00000W");
}

TEST(SidsRequest, FieldsInOrderWithTheFrameOutOfItsKissEnvelope) {
    const SidsStation station{
        .norad_id = 99123, .callsign = "PY2XYZ", .latitude = 49.73145, .longitude = 8.95564};
    // A KISS frame whose payload holds a FEND and a FESC, escaped on the wire.
    const Bytes payload{0x82, 0xA0, 0xC0, 0x0a, 0xDB, 0x54};
    // kiss_frame escapes the 0xC0 and 0xDB bytes; the frame field shows the six original payload
    // bytes, so sids_fields undid the escaping.
    const FormFields fields = sids_fields(station, 1788703403560, kiss_frame(0, payload));
    const FormFields expected{
        {"noradID", "99123"},
        {"source", "PY2XYZ"},
        {"timestamp", "2026-09-06T14:03:23.560Z"},
        {"frame", "82A0C00ADB54"},
        {"locator", "longLat"},
        {"longitude", "8.95564E"},
        {"latitude", "49.73145N"},
        {"version", "1.0"},
    };
    EXPECT_EQ(fields, expected);
    // A frame without an envelope (AGWPE's raw frames) is sent as it is.
    EXPECT_EQ(sids_fields(station, 0, payload)[3].second, "82A0C00ADB54");
}

TEST(SidsRequest, FormEncodingEscapesEverythingButTheUnreservedCharacters) {
    // A space becomes '+', é its two UTF-8 bytes C3 A9, and ~ . _ - stay as they are.
    EXPECT_EQ(form_encode({{"source", "PY2 X/1&a=b"}, {"n", "é~._-"}}),
              "source=PY2+X%2F1%26a%3Db&n=%C3%A9~._-");
    EXPECT_EQ(form_encode({}), "");
}

}  // namespace
}  // namespace talvori
