/*
 * Gives GoogleTest readable printers for settings in failure messages. GoogleTest finds them by
 * argument-dependent lookup because they sit in the types' namespace, and they are inline so every
 * test file can include them.
 */
#pragma once
// Settings in failure messages: each member as the file would hold it (for binaries that link
// the app layer).
#include <gtest/gtest.h>

#include <ostream>

#include "settings.hpp"

namespace talvori {

inline void PrintTo(const JsonText& value, std::ostream* os) {
    *os << "JSON " << value.json;
}

// Each listed member is labelled and printed with PrintToString, so its value reads as GoogleTest
// prints that type, strings quoted.
inline void PrintTo(const Settings& s, std::ostream* os) {
    using ::testing::PrintToString;
    *os << "{host " << PrintToString(s.host) << ", port " << PrintToString(s.port) << ", language "
        << PrintToString(s.language) << ", auto_reconnect " << PrintToString(s.auto_reconnect)
        << ", auto_save " << PrintToString(s.auto_save) << ", log_file_path "
        << PrintToString(s.log_file_path) << ", agwpe_password " << PrintToString(s.agwpe_password)
        << ", sids_enabled " << PrintToString(s.sids_enabled) << ", sids_url "
        << PrintToString(s.sids_url) << ", norad_id " << PrintToString(s.norad_id)
        << ", station_callsign " << PrintToString(s.station_callsign) << ", station_lat "
        << PrintToString(s.station_lat) << ", station_lon " << PrintToString(s.station_lon)
        << ", sids_all_frames " << PrintToString(s.sids_all_frames) << ", sids_timeout "
        << PrintToString(s.sids_timeout) << ", other keys " << PrintToString(s.other_keys) << '}';
}

}  // namespace talvori
