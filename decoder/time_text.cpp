#include "time_text.hpp"

#include <ctime>
#include <limits>

#include "text_writer.hpp"

namespace talvori {
namespace {

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

// Proleptic Gregorian date of a day count from 1970-01-01 (year 0 is 1 BC).
Civil civil_from_days(std::int64_t z) {
    z += 719468;  // days from 0000-03-01
    const std::int64_t era = floor_div(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);                    // [0, 146096]
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);  // [0, 365], from March
    const unsigned mp = (5 * doy + 2) / 153;                       // [0, 11], March = 0
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month,
            doy - (153 * mp + 2) / 5 + 1};
}

// "YYYY-MM-DD hh:mm:ss " of a second count from the epoch, then the zone name.
std::string time_text(std::int64_t s, std::string_view zone) {
    const std::int64_t days = floor_div(s, 86400);
    const auto secs = static_cast<unsigned>(s - days * 86400);
    const Civil c = civil_from_days(days);
    char buf[48 + WRITER_SLACK];
    TextWriter w(buf);
    if (c.year >= 0) {
        w.zeros(static_cast<std::uint32_t>(c.year), 4);
    } else {
        w << '-';
        w.zeros(static_cast<std::uint32_t>(-c.year), 3);
    }
    w << '-';
    w.two_digits(c.month) << '-';
    w.two_digits(c.day) << ' ';
    w.two_digits(secs / 3600) << ':';
    w.two_digits(secs / 60 % 60) << ':';
    w.two_digits(secs % 60) << ' ' << zone;
    return std::string(buf, w.end());
}

std::int64_t epoch_seconds(RxTime t) {
    // Floor to whole seconds: fractions are cut, also before 1970.
    return std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
}

// Seconds east of UTC of the machine's zone at instant s.
std::int64_t zone_offset_at(std::int64_t s) {
    const std::time_t t = s;
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm.tm_gmtoff;
}

// The zone offset of each thread's last minute: a call to the C library only when the minute
// changes, so a change of daylight-saving time is seen within the minute it happens. A minute
// during which the offset changes is never kept.
std::int64_t zone_offset(std::int64_t s) {
    struct Cached {
        std::int64_t minute = std::numeric_limits<std::int64_t>::min();
        std::int64_t offset = 0;
    };
    thread_local Cached cached;
    const std::int64_t minute = floor_div(s, 60);
    if (minute == cached.minute) return cached.offset;
    const std::int64_t first = zone_offset_at(minute * 60);
    if (first != zone_offset_at(minute * 60 + 59)) return zone_offset_at(s);
    cached = {minute, first};
    return first;
}

}  // namespace

std::string format_time_utc(RxTime t) {
    return time_text(epoch_seconds(t), "UTC");
}

std::string format_time_local(RxTime t) {
    const std::int64_t s = epoch_seconds(t);
    return time_text(s + zone_offset(s), "Local");
}

}  // namespace talvori
