#pragma once
// Element sets the orbit tests share, taken from Vallado's verification set: a sun-synchronous
// low orbit (in TLE and in the three OMM encodings), a geostationary satellite and one that
// decays within the hour.
#include <string>

#include "tle.hpp"

namespace talvori::orbit {

// Catalogue number 28057: 98.4 degrees, 14.35 rev/day, epoch 2006-06-26 18:52:04.079712 UTC.
inline const std::string SUN_SYNC_LINE1 =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836";
inline const std::string SUN_SYNC_LINE2 =
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550";

inline const std::string SUN_SYNC_OMM_JSON = R"({"OBJECT_NAME": "SUN SYNC 1 & 2",
  "OBJECT_ID": "2003-049A", "EPOCH": "2006-06-26T18:52:04.079712", "MEAN_MOTION": 14.3547808,
  "ECCENTRICITY": 8.84e-5, "INCLINATION": 98.4283, "RA_OF_ASC_NODE": 247.6961,
  "ARG_OF_PERICENTER": 88.1964, "MEAN_ANOMALY": 271.9322, "EPHEMERIS_TYPE": 0,
  "CLASSIFICATION_TYPE": "U", "NORAD_CAT_ID": 28057, "ELEMENT_SET_NO": 183,
  "REV_AT_EPOCH": 14055, "BSTAR": 3.594e-5, "MEAN_MOTION_DOT": 6e-7, "MEAN_MOTION_DDOT": 0})";

inline const std::string SUN_SYNC_OMM_XML = R"(<?xml version="1.0" encoding="UTF-8"?>
<ndm xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<!-- <omm> in a comment is no message -->
<omm id="CCSDS_OMM_VERS" version="2.0">
<header><CREATION_DATE/><ORIGINATOR>TEST</ORIGINATOR></header>
<body><segment>
<metadata><OBJECT_NAME>SUN SYNC 1 &amp; 2</OBJECT_NAME><OBJECT_ID>2003-049A</OBJECT_ID>
<CENTER_NAME>EARTH</CENTER_NAME><REF_FRAME>TEME</REF_FRAME><TIME_SYSTEM>UTC</TIME_SYSTEM>
<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata>
<data><meanElements><EPOCH>2006-06-26T18:52:04.079712</EPOCH>
<MEAN_MOTION units="rev/day">14.3547808</MEAN_MOTION><ECCENTRICITY>.0000884</ECCENTRICITY>
<INCLINATION>98.4283</INCLINATION><RA_OF_ASC_NODE>247.6961</RA_OF_ASC_NODE>
<ARG_OF_PERICENTER>88.1964</ARG_OF_PERICENTER><MEAN_ANOMALY>271.9322</MEAN_ANOMALY>
</meanElements><tleParameters><EPHEMERIS_TYPE>0</EPHEMERIS_TYPE>
<CLASSIFICATION_TYPE>U</CLASSIFICATION_TYPE><NORAD_CAT_ID>28057</NORAD_CAT_ID>
<ELEMENT_SET_NO>183</ELEMENT_SET_NO><REV_AT_EPOCH>14055</REV_AT_EPOCH>
<BSTAR>.3594E-4</BSTAR><MEAN_MOTION_DOT>6E-7</MEAN_MOTION_DOT>
<MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT></tleParameters></data>
</segment></body></omm>
</ndm>
)";

inline const std::string SUN_SYNC_OMM_KVN = R"(CCSDS_OMM_VERS = 2.0
COMMENT written for the tests
CREATION_DATE = 2006-06-27T00:00:00
ORIGINATOR = TEST
OBJECT_NAME = SUN SYNC 1 & 2
OBJECT_ID = 2003-049A
CENTER_NAME = EARTH
REF_FRAME = TEME
TIME_SYSTEM = UTC
MEAN_ELEMENT_THEORY = SGP4
EPOCH = 2006-177T18:52:04.079712
MEAN_MOTION = 14.3547808 [rev/day]
ECCENTRICITY = 0.0000884
INCLINATION = 98.4283 [deg]
RA_OF_ASC_NODE = 247.6961 [deg]
ARG_OF_PERICENTER = 88.1964 [deg]
MEAN_ANOMALY = 271.9322 [deg]
EPHEMERIS_TYPE = 0
CLASSIFICATION_TYPE = U
NORAD_CAT_ID = 28057
ELEMENT_SET_NO = 183
REV_AT_EPOCH = 14055
BSTAR = 0.3594E-4 [1/ER]
MEAN_MOTION_DOT = 6E-7 [rev/day**2]
MEAN_MOTION_DDOT = 0 [rev/day**3]
)";

// Catalogue number 28626: geostationary, epoch 2006-06-25 11:12:14.455 UTC.
inline const std::string GEO_LINE1 =
    "1 28626U 05008A   06176.46683397 -.00000205  00000-0  10000-3 0  2190";
inline const std::string GEO_LINE2 =
    "2 28626   0.0019 286.9433 0000335  13.7918  55.6504  1.00270176  4891";

// Catalogue number 28872: a perigee of 200 km and B* high; it decays 55 minutes after its epoch.
inline const std::string DECAYING_LINE1 =
    "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534";
inline const std::string DECAYING_LINE2 =
    "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708";

// The line with its checksum column made right.
inline std::string with_checksum(std::string line) {
    line[68] = char('0' + tle_checksum(line));
    return line;
}

}  // namespace talvori::orbit
