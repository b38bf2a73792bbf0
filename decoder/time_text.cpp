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

// Day count from 1970-01-01 of a proleptic Gregorian date; the inverse of civil_from_days.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "YYYY-MM-DD hh:mm:ss " of a second count from the epoch, then the zone name, over text.
void assign_time_text(std::string& text, std::int64_t s, std::string_view zone) {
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
    text.assign(buf, w.end());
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

void assign_time_utc(std::string& text, RxTime t) {
    assign_time_text(text, epoch_seconds(t), "UTC");
}

void assign_time_local(std::string& text, RxTime t) {
    const std::int64_t s = epoch_seconds(t);
    assign_time_text(text, s + zone_offset(s), "Local");
}

std::string format_time_utc(RxTime t) {
    std::string text;
    assign_time_utc(text, t);
    return text;
}

std::string format_time_local(RxTime t) {
    std::string text;
    assign_time_local(text, t);
    return text;
}

std::string format_time_iso_utc(RxTime t) {
    const std::int64_t ms = t.time_since_epoch().count();
    const std::int64_t s = floor_div(ms, 1000);
    std::string text;
    assign_time_text(text, s, "");  // "YYYY-MM-DD hh:mm:ss "
    text.back() = '.';
    text[text.size() - 10] = 'T';
    const auto milli = static_cast<unsigned>(ms - s * 1000);
    text += static_cast<char>('0' + milli / 100);
    text += static_cast<char>('0' + milli / 10 % 10);
    text += static_cast<char>('0' + milli % 10);
    text += 'Z';
    return text;
}

std::optional<RxTime> parse_time_iso_utc(std::string_view text) {
    if (!text.empty() && text.back() == 'Z') text.remove_suffix(1);
    std::size_t at = 0;
    // Reads exactly n digits, or fails.
    const auto digits = [&](std::size_t n) -> std::optional<unsigned> {
        if (at + n > text.size()) return std::nullopt;
        unsigned v = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + static_cast<unsigned>(c - '0');
        }
        at += n;
        return v;
    };
    const auto separator = [&](std::string_view allowed) {
        if (at >= text.size() || allowed.find(text[at]) == std::string_view::npos) return false;
        ++at;
        return true;
    };
    const auto y = digits(4);
    if (!y || !separator("-")) return std::nullopt;
    const auto mo = digits(2);
    if (!mo || *mo < 1 || *mo > 12 || !separator("-")) return std::nullopt;
    const auto d = digits(2);
    if (!d || *d < 1) return std::nullopt;
    const std::int64_t days = days_from_civil(*y, *mo, *d);
    if (civil_from_days(days).day != *d) return std::nullopt;  // 31 April, 29 February 2027
    unsigned h = 0, mi = 0, s = 0, ms = 0;
    if (at < text.size()) {
        const auto hh = separator("T ") ? digits(2) : std::nullopt;
        const auto mm = separator(":") ? digits(2) : std::nullopt;
        if (!hh || !mm || *hh > 23 || *mm > 59) return std::nullopt;
        h = *hh;
        mi = *mm;
        if (at < text.size()) {
            const auto ss = separator(":") ? digits(2) : std::nullopt;
            if (!ss || *ss > 59) return std::nullopt;
            s = *ss;
            if (at < text.size()) {
                const auto fff = separator(".") ? digits(3) : std::nullopt;
                if (!fff || at != text.size()) return std::nullopt;
                ms = *fff;
            }
        }
    }
    const std::int64_t total = ((days * 24 + h) * 60 + mi) * 60 + s;
    return RxTime(std::chrono::milliseconds(total * 1000 + ms));
}

}  // namespace talvori
