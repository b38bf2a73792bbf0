/*
 * Builds ElementsError, which keeps the field name apart and puts "field: problem" in what(), and
 * checks the ranges all formats share. check_elements stops at the first failure, in this order:
 * catalogue number, mean motion, eccentricity, inclination, node, perigee argument, mean anomaly.
 */
#include "elements.hpp"

#include <fmt/format.h>

namespace talvori::orbit {

ElementsError::ElementsError(std::string field, const std::string& problem)
    : std::runtime_error(fmt::format("{}: {}", field, problem)), field_(std::move(field)) {}

namespace {

// NaN fails every comparison, so it is out of every range too.
void check_angle(double value, double max, std::string_view field) {
    if (!(value >= 0 && value <= max))
        throw ElementsError(std::string(field),
                            fmt::format("{} is outside 0 to {} degrees", value, max));
}

}  // namespace

void check_elements(const Elements& e, const FieldNames& names) {
    if (e.catalog_number > MAX_CATALOG_NUMBER)
        throw ElementsError(std::string(names.catalog_number),
                            fmt::format("{} has more than nine digits", e.catalog_number));
    // The bounds are written negated so that a NaN mean motion also throws. A value of 1e6 rev/day
    // or more is rejected as well as zero or a negative one.
    if (!(e.mean_motion_rev_per_day > 0 && e.mean_motion_rev_per_day < 1e6))
        throw ElementsError(
            std::string(names.mean_motion),
            fmt::format("{} rev/day is not a positive mean motion", e.mean_motion_rev_per_day));
    // An eccentricity of exactly 1 is rejected, since it gives no closed orbit.
    if (!(e.eccentricity >= 0 && e.eccentricity < 1))
        throw ElementsError(
            std::string(names.eccentricity),
            fmt::format("{} is outside 0 to 1 (an orbit must be closed)", e.eccentricity));
    // Only inclination is capped at 180; the three other angles may reach 360 inclusive.
    check_angle(e.inclination_deg, 180, names.inclination);
    check_angle(e.raan_deg, 360, names.raan);
    check_angle(e.arg_of_perigee_deg, 360, names.arg_of_perigee);
    check_angle(e.mean_anomaly_deg, 360, names.mean_anomaly);
}

}  // namespace talvori::orbit
