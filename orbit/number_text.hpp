#pragma once
// Numbers and instants as element sets write them.
#include <cstdint>
#include <optional>
#include <string_view>

#include "orbit_time.hpp"

namespace talvori::orbit {

// The text with blanks (spaces, tabs, line ends) cut from both ends.
std::string_view trim_blanks(std::string_view text);

// A decimal number, blanks around it allowed, a leading "+" too (".5", "-.00000084", "1E-4");
// nullopt for anything else, for an empty text and for infinities and NaN.
std::optional<double> parse_number(std::string_view text);
// A whole decimal number, blanks around it and a leading "+" allowed.
std::optional<std::int64_t> parse_integer(std::string_view text);

// A CCSDS epoch in UTC: "YYYY-MM-DDThh:mm:ss[.f...]" or "YYYY-DDDThh:mm:ss[.f...]" (day of
// year), optionally ending in "Z"; fractions to the nanosecond. nullopt for anything else.
std::optional<EpochTime> parse_ccsds_epoch(std::string_view text);

}  // namespace talvori::orbit
