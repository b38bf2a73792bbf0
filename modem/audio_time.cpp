/*
 * Finds the first date and time in a file name, written with or without dashes and with '-', ':'
 * or nothing between hour, minute and second, and turns it into a UTC time point; nullopt when
 * there is none or it is out of range.
 */
#include "audio_time.hpp"

#include <regex>
#include <string>

namespace talvori {

std::optional<RxTime> start_time_from_name(std::string_view file_name) {
    static const std::regex pattern(R"((\d{4})-?(\d{2})-?(\d{2})T(\d{2})[-:]?(\d{2})[-:]?(\d{2}))");
    const std::string name(file_name);
    std::smatch m;
    if (!std::regex_search(name, m, pattern)) return std::nullopt;
    const auto num = [&](int i) { return std::stoi(m[i].str()); };
    const std::chrono::year_month_day day{std::chrono::year(num(1)),
                                          std::chrono::month(unsigned(num(2))),
                                          std::chrono::day(unsigned(num(3)))};
    // year_month_day::ok rejects dates such as month 13 or 30 February; the digits cannot be
    // negative, so the time needs only upper bounds.
    if (!day.ok() || num(4) > 23 || num(5) > 59 || num(6) > 59) return std::nullopt;
    return std::chrono::sys_days(day) + std::chrono::hours(num(4)) + std::chrono::minutes(num(5)) +
           std::chrono::seconds(num(6));
}

}  // namespace talvori
