#pragma once
// What the settings say about sending the station's receptions elsewhere: the SatNOGS DB
// forwarder's configuration and the network sync's options.
#include <filesystem>

#include "network_sync.hpp"
#include "settings.hpp"
#include "sids_forwarder.hpp"

namespace talvori {

// A number setting that holds something else counts as 0.
SidsConfig sids_config_of(const Settings& settings);

NetworkSyncOptions network_options_of(const Settings& settings,
                                      const std::filesystem::path& archive);

}  // namespace talvori
