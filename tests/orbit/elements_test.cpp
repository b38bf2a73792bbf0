// Element sets: TLE fields and Alpha-5, the OMM encodings against the TLE of the same satellite,
// nine-digit catalogue numbers, and the errors that name their field.
#include <gtest/gtest.h>

#include <string>

#include "omm.hpp"
#include "orbit_samples.hpp"
#include "sgp4.hpp"
#include "tle.hpp"

namespace talvori::orbit {
namespace {

using namespace std::chrono;
using namespace std::string_literals;

// The Vallado line pair, with every field read from its fixed columns.
TEST(Tle, ReadsEveryField) {
    const Elements e = parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2);
    EXPECT_EQ(e.catalog_number, 28057u);
    EXPECT_EQ(e.classification, 'U');
    EXPECT_EQ(e.international_designator, "03049A");
    // Day 177 of 2006 is June 26; 0.78615833 day is 67924.079712 s.
    EXPECT_EQ(e.epoch, EpochTime(sys_days(2006y / June / 26)) + nanoseconds(67'924'079'712'000));
    EXPECT_DOUBLE_EQ(e.mean_motion_dot, 0.00000060);
    EXPECT_DOUBLE_EQ(e.mean_motion_ddot, 0.0);
    // The TLE field " 35940-4" has an implied leading decimal point and an exponent, giving
    // 0.35940e-4.
    EXPECT_DOUBLE_EQ(e.bstar, 0.35940e-4);
    EXPECT_EQ(e.ephemeris_type, 0);
    EXPECT_EQ(e.element_set_number, 183);
    EXPECT_DOUBLE_EQ(e.inclination_deg, 98.4283);
    EXPECT_DOUBLE_EQ(e.raan_deg, 247.6961);
    // The field "0000884" has an implied leading decimal point.
    EXPECT_DOUBLE_EQ(e.eccentricity, 0.0000884);
    EXPECT_DOUBLE_EQ(e.arg_of_perigee_deg, 88.1964);
    EXPECT_DOUBLE_EQ(e.mean_anomaly_deg, 271.9322);
    EXPECT_DOUBLE_EQ(e.mean_motion_rev_per_day, 14.35478080);
    // Columns 64–68 hold 14055; the trailing 0 is the checksum column.
    EXPECT_EQ(e.rev_at_epoch, 14055);
}

TEST(Tle, Alpha5CatalogueNumbers) {
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"00005", 5},
        {"    5", 5},
        {"69999", 69999},
        {"A0000", 100000},
        {"H9999", 179999},
        {"J0000", 180000},  // I is skipped
        {"P0001", 230001},
        {"Z9999", 339999},
        {"I0000", std::nullopt},
        {"O1234", std::nullopt},
        {"a0000", std::nullopt},
        {"1234", std::nullopt},
        {"12-45", std::nullopt},
        {"     ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(decode_alpha5(text), expected) << text;

    std::string line1 = SUN_SYNC_LINE1, line2 = SUN_SYNC_LINE2;
    // T is worth 27, so T1234 is 271234. Both lines must agree and need new checksums, since the
    // catalogue columns count towards them.
    line1.replace(2, 5, "T1234");
    line2.replace(2, 5, "T1234");
    EXPECT_EQ(parse_tle(with_checksum(line1), with_checksum(line2)).catalog_number, 271234u);
}

// A copy of a line with columns from first (1-based) on replaced by text.
std::string changed(std::string line, std::size_t first, const std::string& text) {
    // Overwrites text.size() characters in place, so the line keeps its length.
    return line.replace(first - 1, text.size(), text);
}

// Each broken pair must throw an ElementsError whose field() names the field and whose message
// starts with that field and ": ".
TEST(Tle, ErrorsNameTheirField) {
    const std::string l1 = SUN_SYNC_LINE1, l2 = SUN_SYNC_LINE2;
    struct Case {
        std::string line1, line2, field;
    };
    // Checksums are recomputed where a field is broken, so the field check fails rather than the
    // checksum. The cases cover an unknown Alpha-5 letter, day 0 and day 366, letter O and Q in
    // numbers, inclination over 180, a minus in eccentricity, zero mean motion and anomaly over
    // 360.
    const Case cases[] = {
        {changed(l1, 69, "7"), l2, "line 1 checksum"},
        {l1, changed(l2, 69, "1"), "line 2 checksum"},
        {changed(l1, 69, "x"), l2, "line 1 checksum"},
        {l1.substr(0, 68), l2, "line 1 length"},
        {l2, l1, "line 1 line number"},
        {l1, with_checksum(changed(l2, 3, "28058")), "line 2 catalogue number"},
        {with_checksum(changed(l1, 3, "I8057")), l2, "line 1 catalogue number"},
        {with_checksum(changed(l1, 21, "000.5000000")), l2, "line 1 epoch day"},
        {with_checksum(changed(l1, 21, "366.5000000")), l2, "line 1 epoch day"},  // 2006: 365 days
        {with_checksum(changed(l1, 34, " .0000O060")), l2, "line 1 mean motion derivative"},
        {with_checksum(changed(l1, 54, " 3594Q-4")), l2, "line 1 B*"},
        {l1, with_checksum(changed(l2, 9, "198.4283")), "line 2 inclination"},
        {l1, with_checksum(changed(l2, 27, "00-0884")), "line 2 eccentricity"},
        {l1, with_checksum(changed(l2, 53, " 0.00000000")), "line 2 mean motion"},
        {l1, with_checksum(changed(l2, 44, "371.9322")), "line 2 mean anomaly"},
    };
    for (const Case& c : cases) {
        try {
            parse_tle(c.line1, c.line2);
            ADD_FAILURE() << "no error for " << c.field;
        } catch (const ElementsError& e) {
            EXPECT_EQ(e.field(), c.field) << e.what();
            // rfind with position 0 can only match at the start, so a result of 0 means the
            // message begins with the prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.field + ": ", 0), 0u) << e.what();
        }
    }
    // Vallado's verification lines with wrong checksums are read when asked to.
    EXPECT_NO_THROW(parse_tle(changed(l1, 69, "7"), l2, TleChecksums::ignore));
}

// JSON as an object and as an array of two, XML and KVN are parsed both directly and through
// parse_elements, which detects the encoding and skips leading blank space. Each set must
// propagate to the TLE's states from one day before the epoch to two after.
TEST(Omm, EveryEncodingGivesTheTlesPositions) {
    const Sgp4 from_tle(parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2));
    const std::vector<Elements> sets[] = {
        parse_omm_json(SUN_SYNC_OMM_JSON),
        parse_omm_json("[" + SUN_SYNC_OMM_JSON + "," + SUN_SYNC_OMM_JSON + "]"),
        parse_omm_xml(SUN_SYNC_OMM_XML),
        parse_omm_kvn(SUN_SYNC_OMM_KVN),
        parse_elements("  \n" + SUN_SYNC_OMM_JSON),
        parse_elements(SUN_SYNC_OMM_XML),
        parse_elements(SUN_SYNC_OMM_KVN),
    };
    for (const auto& set : sets) {
        // Guards against an empty result passing the inner loop without a check.
        ASSERT_FALSE(set.empty());
        for (const Elements& e : set) {
            EXPECT_EQ(e.name, "SUN SYNC 1 & 2");
            EXPECT_EQ(e.catalog_number, 28057u);
            // The OMM's epoch is the TLE's rounded to the microsecond.
            EXPECT_LT(abs(e.epoch - from_tle.elements().epoch), microseconds(1));
            const Sgp4 from_omm(e);
            for (const double minutes : {-1440.0, 0.0, 100.0, 2880.0}) {
                const Propagation a = from_tle.propagate_minutes(minutes);
                const Propagation b = from_omm.propagate_minutes(minutes);
                // 1 µs of epoch at 7.5 km/s is 7.5e-6 km.
                EXPECT_NEAR(norm(a.teme.position_km - b.teme.position_km), 0.0, 1e-5) << minutes;
                EXPECT_NEAR(norm(a.teme.velocity_km_s - b.teme.velocity_km_s), 0.0, 1e-8);
            }
        }
    }
}

TEST(Omm, NineDigitCatalogueNumber) {
    std::string json = SUN_SYNC_OMM_JSON;
    json.replace(json.find("28057"), 5, "270000123");
    // Nine digits are beyond Alpha-5 but must still be accepted and propagate.
    const Elements e = parse_omm_json(json).at(0);
    EXPECT_EQ(e.catalog_number, 270000123u);
    EXPECT_TRUE(Sgp4(e).propagate_minutes(60.0).ok());

    // This edits the nine-digit text left by the previous replace; ten digits must be refused.
    json.replace(json.find("270000123"), 9, "1000000000");
    EXPECT_THROW(parse_omm_json(json), ElementsError);
}

TEST(Omm, NumbersAsStringsAndSatnogsTleRecords) {
    std::string space_track = SUN_SYNC_OMM_JSON;
    // Quotes the mean motion so it reads as a string holding a number.
    space_track.replace(space_track.find("14.3547808"), 10, "\"14.3547808\"");
    EXPECT_DOUBLE_EQ(parse_omm_json(space_track).at(0).mean_motion_rev_per_day, 14.3547808);

    // SatNOGS-style records carry the raw TLE lines. The name is taken from tle0 without its "0 ",
    // and every other field must equal parse_tle's.
    const std::string satnogs = R"([{"tle0": "0 SUN SYNC", "tle1": ")" + SUN_SYNC_LINE1 +
                                R"(", "tle2": ")" + SUN_SYNC_LINE2 +
                                R"(", "tle_source": "test", "norad_cat_id": 28057}])";
    const Elements e = parse_elements(satnogs).at(0);
    EXPECT_EQ(e.name, "SUN SYNC");
    EXPECT_EQ(e, [] {
        Elements tle = parse_tle(SUN_SYNC_LINE1, SUN_SYNC_LINE2);
        tle.name = "SUN SYNC";
        return tle;
    }());
}

// The sample JSON with one field's value replaced, or removed when value is empty.
std::string json_with(const std::string& key, const std::string& value) {
    std::string json = SUN_SYNC_OMM_JSON;
    // The key is searched with its quotes so it cannot match inside another key. The value ends at
    // the next ',' or '}', which works because no value in the sample contains either.
    const auto start = json.find("\"" + key + "\"");
    const auto end = json.find_first_of(",}", start);
    // On removal the span grows by one to take the following comma too.
    json.replace(start, end - start + (value.empty() ? 1 : 0),
                 value.empty() ? "" : "\"" + key + "\": " + value);
    return json;
}

// Covers a missing field, month 13, a non-numeric string, a boolean, eccentricity 1.2, a negative
// angle and a negative catalogue number. It also covers a two-letter classification and a theory
// other than SGP4. "[1, 2]" shows records are counted from 1, and truncated text is reported as
// "JSON".
TEST(Omm, ErrorsNameTheirField) {
    const std::pair<std::string, std::string> cases[] = {
        {json_with("EPOCH", ""), "EPOCH"},
        {json_with("EPOCH", "\"2006-13-26T18:52:04\""), "EPOCH"},
        {json_with("MEAN_MOTION", "\"fast\""), "MEAN_MOTION"},
        {json_with("MEAN_MOTION", "true"), "MEAN_MOTION"},
        {json_with("ECCENTRICITY", "1.2"), "ECCENTRICITY"},
        {json_with("INCLINATION", "-1"), "INCLINATION"},
        {json_with("RA_OF_ASC_NODE", ""), "RA_OF_ASC_NODE"},
        {json_with("BSTAR", ""), "BSTAR"},
        {json_with("NORAD_CAT_ID", "-5"), "NORAD_CAT_ID"},
        {json_with("CLASSIFICATION_TYPE", "\"US\""), "CLASSIFICATION_TYPE"},
        {R"({"MEAN_ELEMENT_THEORY": "SGP4-XP", )" + SUN_SYNC_OMM_JSON.substr(1),
         "MEAN_ELEMENT_THEORY"},
        {"[1, 2]", "record 1"},
        {"{\"EPOCH\": ", "JSON"},
    };
    for (const auto& [json, field] : cases) {
        try {
            parse_omm_json(json);
            ADD_FAILURE() << "no error for " << field;
        } catch (const ElementsError& e) {
            EXPECT_EQ(e.field(), field) << e.what();
        }
    }
    // These cover an ndm holding no omm, unterminated XML, and a KVN line without '=' numbered
    // from 1. They also cover a TLE with its second line absent, and empty text.
    const std::pair<std::string, std::string> other_encodings[] = {
        {"<ndm></ndm>", "XML"},
        {"<omm><body><EPOCH>2006-06-26T18:52:04</EPOCH>", "XML"},
        {"CCSDS_OMM_VERS = 2.0\nEPOCH 2006-06-26T18:52:04\n", "KVN line 2"},
        {"1 28057U", "set 1"},
        {"", "elements"},
    };
    for (const auto& [text, field] : other_encodings) {
        try {
            parse_elements(text);
            ADD_FAILURE() << "no error for " << field;
        } catch (const ElementsError& e) {
            EXPECT_EQ(e.field(), field) << e.what();
        }
    }
}

// Three sets mixing CRLF and LF with a blank line between them. The first has a plain title, the
// second none (empty name), and the third a title whose "0 " is dropped.
TEST(ElementText, TleFilesWithAndWithoutTitles) {
    const std::string text = "SUN SYNC\r\n"s + SUN_SYNC_LINE1 + "\r\n" + SUN_SYNC_LINE2 +
                             "\r\n\r\n" + SUN_SYNC_LINE1 + "\n" + SUN_SYNC_LINE2 + "\n0 THIRD\n" +
                             SUN_SYNC_LINE1 + "\n" + SUN_SYNC_LINE2;
    const auto sets = parse_elements(text);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0].name, "SUN SYNC");
    EXPECT_EQ(sets[1].name, "");
    EXPECT_EQ(sets[2].name, "THIRD");
}

}  // namespace
}  // namespace talvori::orbit
