/*
 * Formats the dashboard's card values, sub-lines, limit texts and plot labels as plain strings
 * with fmt, taking translated words from the catalogue by language code.
 */
#include "dashboard_texts.hpp"

#include <fmt/format.h>

#include "catalogue.hpp"

namespace talvori {
namespace {

constexpr double HOURS_PER_DAY = 24.0;
constexpr double SECONDS_PER_HOUR = 3600.0;
constexpr double MV_PER_V = 1000.0;

// Maps each limit name to its catalogue key. A value outside the four cases falls back to the
// red-low key.
std::string_view limit_key(LimitName name) {
    switch (name) {
        case LimitName::red_low:
            return "card_limit_red_low";
        case LimitName::yellow_low:
            return "card_limit_yellow_low";
        case LimitName::yellow_high:
            return "card_limit_yellow_high";
        case LimitName::red_high:
            return "card_limit_red_high";
    }
    return "card_limit_red_low";
}

}  // namespace

// mark.limit comes in the value's raw unit and is converted to the card's: 3300 mV gives 3.30 V,
// 7200 s gives 2.00 h, and -110 stays -110 dBm. An unknown unit gives the crossed-limit words
// alone.
std::string limit_sub(const ValueLimit& mark, CardUnit unit, std::string_view lang) {
    const std::string_view crossed = t(lang, limit_key(mark.crossed));
    switch (unit) {
        case CardUnit::volts:
            return fmt::format("{} {:.2f} V", crossed, mark.limit / MV_PER_V);
        case CardUnit::hours:
            return fmt::format("{} {:.2f} h", crossed, mark.limit / SECONDS_PER_HOUR);
        case CardUnit::dbm:
            return fmt::format("{} {:.0f} dBm", crossed, mark.limit);
    }
    return std::string(crossed);
}

CardTexts battery_card(const BeaconTelemetry& t) {
    return {fmt::format("{:.3f} V", t.battery_v), fmt::format("{} mV", t.battery_mv)};
}

CardTexts mode_card(const BeaconTelemetry& t) {
    return {t.mode_str, fmt::format("Beacon #{} | {}", t.beacon_id, t.signature)};
}

CardTexts uptime_card(const BeaconTelemetry& t, std::string_view lang) {
    const double hours = t.uptime_hrs;
    // The day form starts at exactly 24 hours: 36 h gives "36.0 h (1.5 …)". talvori::t is
    // qualified because the parameter t hides it.
    std::string value = hours >= HOURS_PER_DAY
                            ? fmt::format("{:.1f} h ({:.1f} {})", hours, hours / HOURS_PER_DAY,
                                          talvori::t(lang, "dash_days"))
                            : fmt::format("{:.2f} h", hours);
    return {std::move(value),
            fmt::format("{} {}", group_thousands(t.uptime_sec), talvori::t(lang, "dash_seconds"))};
}

CardTexts status_card(const BeaconTelemetry& t, std::string_view lang) {
    // "Reboots" is fixed text; only the commands word follows the language.
    return {t.rssi_str, fmt::format("Reboots: {} | {}: {}", t.bootcount,
                                    talvori::t(lang, "dash_cmds"), t.cmd_heard)};
}

std::string group_thousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes before digit i when the digits from i to the end number a multiple of three:
        // 1234567 gets dots before indices 1 and 4. Numbers under 1000 get none.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

std::string plot_time_label(const DecodedFrame& frame) {
    // UTC is tried first, and a stamp with no blank is skipped. Once a blank is found, the next
    // field is returned even when it is empty: "A B C" and "A B" both give "B".
    for (const std::string* stamp : {&frame.timestamp_utc, &frame.timestamp_local}) {
        const std::size_t blank = stamp->find(' ');
        if (blank == std::string::npos) continue;
        const std::size_t end = stamp->find(' ', blank + 1);
        return stamp->substr(blank + 1, end == std::string::npos ? end : end - blank - 1);
    }
    return "Now";
}

}  // namespace talvori
