#pragma once
// What the settings say about sending the station's receptions elsewhere: the SatNOGS DB
// forwarder's configuration.
#include "settings.hpp"
#include "sids_forwarder.hpp"

namespace talvori {

// A number setting that holds something else counts as 0.
SidsConfig sids_config_of(const Settings& settings);

}  // namespace talvori
