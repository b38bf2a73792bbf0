#pragma once
// Two-line element sets. Columns (1-based, both lines 69 characters; anything after column 69 is
// ignored):
//
//   line 1                                   line 2
//   1       line number "1"                  1       line number "2"
//   3-7     catalogue number (Alpha-5)       3-7     catalogue number, as on line 1
//   8       classification                  9-16    inclination, deg
//   10-17   international designator         18-25   RAAN, deg
//   19-20   epoch year (57-99: 19xx)         27-33   eccentricity, decimal point assumed
//   21-32   epoch day of year and fraction   35-42   argument of perigee, deg
//   34-43   mean motion dot / 2, rev/day²    44-51   mean anomaly, deg
//   45-52   mean motion ddot / 6, " 12345-6" 53-63   mean motion, rev/day
//   54-61   B*, 1/earth radii, " 12345-6"    64-68   revolution number at epoch
//   63      ephemeris type                   69      checksum
//   65-68   element set number
//   69      checksum: the sum of the digits of columns 1-68, each "-" counting 1, modulo 10
//
// Alpha-5: a catalogue number from 100000 to 339999 is written as a letter and four digits; the
// letter stands for 10 to 33, skipping I and O ("A0000" is 100000, "Z9999" is 339999).
#include <cstdint>
#include <optional>
#include <string_view>

#include "elements.hpp"

namespace talvori::orbit {

enum class TleChecksums { verify, ignore };

// Reads one element set. Throws ElementsError naming the field ("line 1 checksum",
// "line 2 eccentricity", ...). With TleChecksums::ignore a wrong or missing checksum passes
// (Vallado's verification set has such lines on purpose).
Elements parse_tle(std::string_view line1, std::string_view line2,
                   TleChecksums checksums = TleChecksums::verify);

// The checksum of a line's first 68 columns.
int tle_checksum(std::string_view line);

// "12345" -> 12345, "A0000" -> 100000 (leading blanks count as zeros); nullopt for anything else.
std::optional<std::uint32_t> decode_alpha5(std::string_view field);

}  // namespace talvori::orbit
