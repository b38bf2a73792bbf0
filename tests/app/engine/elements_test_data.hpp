#pragma once
// One satellite's elements as a TLE and as CelesTrak's OMM JSON: catalogue number 28057 of
// Vallado's verification set, sun-synchronous, epoch 2006-06-26 18:52:04 UTC.
#include <chrono>
#include <string>

#include "bytes.hpp"

namespace talvori::test {

inline const std::string TLE_28057 =
    "1 28057U 03049A   06177.78615833  .00000060  00000-0  35940-4 0  1836\n"
    "2 28057  98.4283 247.6961 0000884  88.1964 271.9322 14.35478080140550\n";

inline const std::string OMM_28057 =
    R"([{"OBJECT_NAME":"CBERS 2","OBJECT_ID":"2003-049A","EPOCH":"2006-06-26T18:52:04.079712",)"
    R"("MEAN_MOTION":14.3547808,"ECCENTRICITY":0.0000884,"INCLINATION":98.4283,)"
    R"("RA_OF_ASC_NODE":247.6961,"ARG_OF_PERICENTER":88.1964,"MEAN_ANOMALY":271.9322,)"
    R"("EPHEMERIS_TYPE":0,"CLASSIFICATION_TYPE":"U","NORAD_CAT_ID":28057,"ELEMENT_SET_NO":183,)"
    R"("REV_AT_EPOCH":14055,"BSTAR":0.00003594,"MEAN_MOTION_DOT":6e-7,"MEAN_MOTION_DDOT":0}])";

// The epoch, to the second.
inline const RxTime EPOCH_28057 =
    RxTime(std::chrono::sys_days(std::chrono::year(2006) / std::chrono::June / 26) +
           std::chrono::hours(18) + std::chrono::minutes(52) + std::chrono::seconds(4));

}  // namespace talvori::test
