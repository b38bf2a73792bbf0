#include "dashboard_texts.hpp"

#include <fmt/format.h>

#include "catalogue.hpp"

namespace talvori {
namespace {

constexpr double HOURS_PER_DAY = 24.0;

}  // namespace

CardTexts battery_card(const BeaconTelemetry& t) {
    return {fmt::format("{:.3f} V", t.battery_v), fmt::format("{} mV", t.battery_mv)};
}

CardTexts mode_card(const BeaconTelemetry& t) {
    return {t.mode_str, fmt::format("Beacon #{} | {}", t.beacon_id, t.signature)};
}

CardTexts uptime_card(const BeaconTelemetry& t, std::string_view lang) {
    const double hours = t.uptime_hrs;
    std::string value = hours >= HOURS_PER_DAY
                            ? fmt::format("{:.1f} h ({:.1f} {})", hours, hours / HOURS_PER_DAY,
                                          talvori::t(lang, "dash_days"))
                            : fmt::format("{:.2f} h", hours);
    return {std::move(value),
            fmt::format("{} {}", group_thousands(t.uptime_sec), talvori::t(lang, "dash_seconds"))};
}

CardTexts status_card(const BeaconTelemetry& t, std::string_view lang) {
    return {t.rssi_str, fmt::format("Reboots: {} | {}: {}", t.bootcount,
                                    talvori::t(lang, "dash_cmds"), t.cmd_heard)};
}

std::string group_thousands(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    return grouped;
}

std::string plot_time_label(const DecodedFrame& frame) {
    for (const std::string* stamp : {&frame.timestamp_utc, &frame.timestamp_local}) {
        const std::size_t blank = stamp->find(' ');
        if (blank == std::string::npos) continue;
        const std::size_t end = stamp->find(' ', blank + 1);
        return stamp->substr(blank + 1, end == std::string::npos ? end : end - blank - 1);
    }
    return "Now";
}

}  // namespace talvori
