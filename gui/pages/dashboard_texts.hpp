#pragma once
// What the dashboard's value cards and plot write for a decoded frame, built without the
// toolkit. Texts that come in two languages take the language code: English for "en",
// Portuguese for every other code.
#include <cstdint>
#include <string>
#include <string_view>

#include "frame_decoder.hpp"
#include "value_limit.hpp"

namespace talvori {

struct CardTexts {
    std::string value;
    std::string sub;
};

// "3.700 V" over "3700 mV".
CardTexts battery_card(const BeaconTelemetry& telemetry);
// The mode over "Beacon #12 | TL1.0".
CardTexts mode_card(const BeaconTelemetry& telemetry);
// "23.99 h" below a day, "24.0 h (1.0 days)" from a day on; over "86.400 seconds".
CardTexts uptime_card(const BeaconTelemetry& telemetry, std::string_view lang);
// The RSSI text over "Reboots: 3 | Cmds: 7".
CardTexts status_card(const BeaconTelemetry& telemetry, std::string_view lang);

// The unit a card shows its value in.
enum class CardUnit { volts, hours, dbm };
// A card's sub-line while its value is beyond a limit, the limit in the card's unit: "below red
// low 3.30 V".
std::string limit_sub(const ValueLimit& mark, CardUnit unit, std::string_view lang);

// Decimal digits grouped by threes from the right with ".": "4.294.967.295".
std::string group_thousands(std::uint64_t value);

// The plot's label for a frame: the clock time of its UTC stamp, else of its local stamp
// (the second blank-separated field), else "Now".
std::string plot_time_label(const DecodedFrame& frame);

}  // namespace talvori
