#pragma once
// What the header and the passes page write of the sky, built without the toolkit from catalogue
// texts. Times are UTC; a wait is hours:minutes:seconds, the hours going past 24 when the pass
// is days away.
#include <array>
#include <string>
#include <string_view>

#include "sky_watch.hpp"

namespace talvori {

// "QT7KNX  •  436.825 MHz  •  9600 bps FSK" for the downlink frequency in Hz.
std::string downlink_subtitle(double downlink_hz);

// The header's sky line at now: "Next pass 14:03 UTC in 00:41:12, max 63°"; during a pass the
// elevation, azimuth, Doppler and the time to LOS; a short hint without elements or station.
// Stale elements add their age: "  •  elements 9 days old".
std::string sky_header_text(const SkyNow& sky, RxTime now, std::string_view lang);

// "01:02:03" for a span, never below zero.
std::string wait_text(std::chrono::milliseconds span);

// The passes page's columns for one pass: AOS (date and time), TCA, LOS, maximum elevation,
// AOS and LOS azimuths, duration.
inline constexpr std::size_t PASS_CELLS = 7;
std::array<std::string, PASS_CELLS> pass_cells(const orbit::Pass& pass);

}  // namespace talvori
