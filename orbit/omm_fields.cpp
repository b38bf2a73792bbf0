/*
 * Builds one Elements from an OMM's key-to-text map, whichever encoding filled it. Reader wraps
 * the map by reference and offers trimmed lookups that throw ElementsError naming the key when a
 * field is missing, not a number, out of range, or not the value SGP4 needs. elements_from_omm
 * first checks the theory, frame and time system, then reads the fields one by one, so the first
 * problem in that order is the one reported. It ends with check_elements.
 */
#include "omm_fields.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "number_text.hpp"

namespace talvori::orbit {

namespace {

constexpr FieldNames OMM_FIELDS{"NORAD_CAT_ID", "MEAN_MOTION",    "ECCENTRICITY",
                                "INCLINATION",  "RA_OF_ASC_NODE", "ARG_OF_PERICENTER",
                                "MEAN_ANOMALY"};

class Reader {
  public:
    // Only a reference is held, so the map must outlive the Reader; here the Reader lives only
    // inside elements_from_omm.
    explicit Reader(const OmmFields& fields) : fields_(fields) {}

    // The trimmed text of a field, empty when absent or blank.
    std::string_view text(std::string_view key) const {
        // The map's transparent comparator lets a string_view key be looked up without building a
        // std::string.
        const auto it = fields_.find(key);
        return it == fields_.end() ? std::string_view{} : trim_blanks(it->second);
    }

    std::string_view required_text(std::string_view key) const {
        const auto value = text(key);
        if (value.empty()) throw ElementsError(std::string(key), "is missing");
        return value;
    }

    double number(std::string_view key) const {
        const auto value = required_text(key);
        const auto parsed = parse_number(value);
        if (!parsed)
            throw ElementsError(std::string(key), fmt::format("\"{}\" is not a number", value));
        return *parsed;
    }

    double number_or_zero(std::string_view key) const {
        // An absent or blank field gives 0, but text that is present and unreadable still throws.
        return text(key).empty() ? 0.0 : number(key);
    }

    std::int64_t integer_or_zero(std::string_view key, std::int64_t max) const {
        const auto value = text(key);
        if (value.empty()) return 0;
        const auto parsed = parse_integer(value);
        // Negative values and values above max are both rejected; parse_integer has already
        // refused text beyond int64.
        if (!parsed || *parsed < 0 || *parsed > max)
            throw ElementsError(
                std::string(key),
                fmt::format("\"{}\" is not a whole number from 0 to {}", value, max));
        return *parsed;
    }

    // When given, the field must read expected (in any case).
    void expect(std::string_view key, std::string_view expected) const {
        const auto value = text(key);
        // Only value is upper-cased, so expected must be given in upper case. Texts of different
        // lengths compare unequal.
        const bool same = std::equal(value.begin(), value.end(), expected.begin(), expected.end(),
                                     [](char a, char b) { return std::toupper(a) == b; });
        if (!value.empty() && !same)
            throw ElementsError(
                std::string(key),
                fmt::format("\"{}\" is not {}: SGP4 cannot use these elements", value, expected));
    }

  private:
    const OmmFields& fields_;
};

}  // namespace

Elements elements_from_omm(const OmmFields& fields) {
    const Reader r(fields);
    r.expect("MEAN_ELEMENT_THEORY", "SGP4");
    r.expect("REF_FRAME", "TEME");
    r.expect("TIME_SYSTEM", "UTC");

    Elements e;
    e.name = std::string(r.text("OBJECT_NAME"));
    e.international_designator = std::string(r.text("OBJECT_ID"));
    const auto epoch_text = r.required_text("EPOCH");
    const auto epoch = parse_ccsds_epoch(epoch_text);
    if (!epoch)
        throw ElementsError("EPOCH", fmt::format("\"{}\" is not a UTC instant like "
                                                 "\"2026-09-06T14:03:22.123456\"",
                                                 epoch_text));
    e.epoch = *epoch;
    e.mean_motion_rev_per_day = r.number("MEAN_MOTION");
    e.eccentricity = r.number("ECCENTRICITY");
    e.inclination_deg = r.number("INCLINATION");
    e.raan_deg = r.number("RA_OF_ASC_NODE");
    e.arg_of_perigee_deg = r.number("ARG_OF_PERICENTER");
    e.mean_anomaly_deg = r.number("MEAN_ANOMALY");
    // integer_or_zero would return 0 for an absent catalog number, so presence is checked first.
    r.required_text("NORAD_CAT_ID");
    e.catalog_number = std::uint32_t(r.integer_or_zero("NORAD_CAT_ID", MAX_CATALOG_NUMBER));
    e.bstar = r.number("BSTAR");
    e.mean_motion_dot = r.number_or_zero("MEAN_MOTION_DOT");
    e.mean_motion_ddot = r.number_or_zero("MEAN_MOTION_DDOT");
    e.ephemeris_type = int(r.integer_or_zero("EPHEMERIS_TYPE", 9));
    const auto classification = r.text("CLASSIFICATION_TYPE");
    if (classification.size() > 1)
        throw ElementsError("CLASSIFICATION_TYPE",
                            fmt::format("\"{}\" is not one letter", classification));
    // Any single character is taken as the classification, and empty means 'U'.
    e.classification = classification.empty() ? 'U' : classification[0];
    e.element_set_number = int(r.integer_or_zero("ELEMENT_SET_NO", 9999));
    e.rev_at_epoch = r.integer_or_zero("REV_AT_EPOCH", 999'999'999);
    check_elements(e, OMM_FIELDS);
    return e;
}

}  // namespace talvori::orbit
