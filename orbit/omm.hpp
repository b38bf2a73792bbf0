#pragma once
// CCSDS Orbit Mean-Elements Messages (CCSDS 502.0-B) for SGP4, in their three encodings, and
// element text in any form an operator may have.
//
// The fields read (keys as the standard names them; the same in every encoding):
//   OBJECT_NAME, OBJECT_ID                                    optional
//   EPOCH                                                     UTC, "YYYY-MM-DDThh:mm:ss.ffffff"
//   MEAN_MOTION (rev/day), ECCENTRICITY, INCLINATION,
//   RA_OF_ASC_NODE, ARG_OF_PERICENTER, MEAN_ANOMALY (deg)     required
//   NORAD_CAT_ID                                              required, up to nine digits
//   BSTAR (1/earth radii)                                     required
//   MEAN_MOTION_DOT, MEAN_MOTION_DDOT, EPHEMERIS_TYPE,
//   CLASSIFICATION_TYPE, ELEMENT_SET_NO, REV_AT_EPOCH         optional (0, 0, 0, U, 0, 0)
//   MEAN_ELEMENT_THEORY, REF_FRAME, TIME_SYSTEM               when given: SGP4, TEME, UTC
// Every problem throws ElementsError naming the key ("ECCENTRICITY", "NORAD_CAT_ID", ...).
#include <string_view>
#include <vector>

#include "elements.hpp"

namespace talvori::orbit {

// JSON: one object or an array of them, numbers as numbers (CelesTrak) or as strings
// (Space-Track). SatNOGS DB's element objects, which carry the TLE as "tle0" (name), "tle1" and
// "tle2", are read as that TLE.
std::vector<Elements> parse_omm_json(std::string_view text);
// XML: <omm> elements, alone or inside an <ndm>; the fields are the leaf elements of each.
std::vector<Elements> parse_omm_xml(std::string_view text);
// KVN: "KEY = value [units]" lines; each CCSDS_OMM_VERS line begins a message; COMMENT lines
// are skipped.
std::vector<Elements> parse_omm_kvn(std::string_view text);

// Any of the above, told apart by their first character ("[" or "{": JSON, "<": XML) or first
// key (CCSDS_OMM_VERS: KVN); anything else is read as TLEs, two lines a set, each optionally
// after a title line (a leading "0 " is cut from it). At least one set, or ElementsError.
std::vector<Elements> parse_elements(std::string_view text);

}  // namespace talvori::orbit
