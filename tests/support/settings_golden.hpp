#pragma once
// The settings file's lines for the archive, forwarding, sky and connection keys at their
// defaults, as every golden settings text holds them after "agwpe_password" (no comma after the
// last).
#include <string>

namespace talvori::test {

inline const std::string DEFAULT_ARCHIVE_AND_FORWARD_LINES = R"(  "archive_enabled": true,
  "archive_path": "talvori1_archive.sqlite",
  "station_name": "",
  "sids_enabled": false,
  "sids_url": "https://db.satnogs.org/api/telemetry/",
  "norad_id": 0,
  "station_callsign": "",
  "station_lat": 0.0,
  "station_lon": 0.0,
  "sids_all_frames": false,
  "sids_timeout": 60.0,
  "network_archive_url": "",
  "network_sync_enabled": false,
  "station_altitude_m": 0.0,
  "downlink_hz": 436825000,
  "tle_path": "",
  "min_elevation_deg": 0.0,
  "connection_type": "agwpe",
  "kiss_host": "127.0.0.1",
  "kiss_port": 8001,
  "tle_url": "https://celestrak.org/NORAD/elements/gp.php?CATNR={norad_id}&FORMAT=JSON",
  "tle_max_age_days": 7.0,
  "tle_timeout": 30.0,
  "beacon_period_s": 0.0,
  "limits_path": "",
  "alarm_webhook_url": "",
  "audio_device": "",
  "audio_rate": 48000)";

}  // namespace talvori::test
