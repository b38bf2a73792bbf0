#pragma once
// Mean orbital elements for SGP4, as a TLE or a CCSDS OMM gives them, and the error every parser
// of them throws.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "orbit_time.hpp"

namespace talvori::orbit {

// The largest catalogue number an OMM may carry (nine digits); a TLE reaches 339999 (Alpha-5).
inline constexpr std::uint32_t MAX_CATALOG_NUMBER = 999'999'999;

struct Elements {
    std::string name;                      // OBJECT_NAME or a TLE's title line; may be empty
    std::uint32_t catalog_number = 0;      // NORAD_CAT_ID
    std::string international_designator;  // "1958-002B" from an OMM, "58002B" from a TLE
    char classification = 'U';
    EpochTime epoch{};
    double mean_motion_rev_per_day = 0;  // Kozai mean motion
    double eccentricity = 0;
    double inclination_deg = 0;
    double raan_deg = 0;  // right ascension of the ascending node
    double arg_of_perigee_deg = 0;
    double mean_anomaly_deg = 0;
    double bstar = 0;             // drag term, 1/earth radii
    double mean_motion_dot = 0;   // as both formats give it: half the first derivative, rev/day²
    double mean_motion_ddot = 0;  // a sixth of the second derivative, rev/day³
    int ephemeris_type = 0;
    int element_set_number = 0;
    std::int64_t rev_at_epoch = 0;

    bool operator==(const Elements&) const = default;
};

// Elements that cannot be read or make no orbit. field() names the offending field in the
// format's own terms ("line 1 checksum", "ECCENTRICITY"); what() says what is wrong with it.
class ElementsError : public std::runtime_error {
  public:
    ElementsError(std::string field, const std::string& problem);
    const std::string& field() const { return field_; }

  private:
    std::string field_;
};

// The names a format gives the fields that check_elements judges.
struct FieldNames {
    std::string_view catalog_number, mean_motion, eccentricity, inclination, raan, arg_of_perigee,
        mean_anomaly;
};

// Checks what every format shares: a catalogue number of at most nine digits, a positive mean
// motion, an eccentricity in [0, 1), inclination in [0, 180] and the other angles in [0, 360].
// Throws ElementsError naming the field by names.
void check_elements(const Elements& e, const FieldNames& names);

}  // namespace talvori::orbit
