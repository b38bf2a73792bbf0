/*
 * Reads decimal numbers and CCSDS epoch strings from element-set text, returning nullopt for
 * anything it does not accept instead of throwing. parse_number and parse_integer trim blanks and
 * strip one leading plus through unsigned_plus, then require std::from_chars to consume every
 * remaining character. parse_ccsds_epoch checks each digit field at a fixed position with
 * digits_at.
 */
#include "number_text.hpp"

#include <charconv>
#include <cmath>

namespace talvori::orbit {

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

namespace {

// from_chars takes no "+"; a sign after it is not a number either.
std::optional<std::string_view> unsigned_plus(std::string_view text) {
    text = trim_blanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Once the '+' is cut, from_chars would read the "-5" of "+-5" as a number, so a second
        // sign is rejected here, as is a lone "+".
        if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    return text;
}

template <typename T>
std::optional<T> parse_whole(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Any leftover characters fail the parse, so "12abc" and "1.5.2" give nullopt; an out-of-range
    // value also gives nullopt.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Exactly width digits at text[pos].
std::optional<int> digits_at(std::string_view text, std::size_t pos, std::size_t width) {
    if (pos + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
    const auto body = unsigned_plus(text);
    if (!body) return std::nullopt;
    const auto value = parse_whole<double>(*body);
    // from_chars accepts "inf" and "nan", and isfinite turns them away.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    const auto body = unsigned_plus(text);
    if (!body) return std::nullopt;
    return parse_whole<std::int64_t>(*body);
}

std::optional<EpochTime> parse_ccsds_epoch(std::string_view text) {
    using namespace std::chrono;
    text = trim_blanks(text);
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
    const auto t = text.find('T');
    if (t == std::string_view::npos) return std::nullopt;
    const std::string_view date = text.substr(0, t), clock = text.substr(t + 1);

    const auto year = digits_at(date, 0, 4);
    // The year must be exactly four digits followed by '-'. The length of the date part then
    // decides which form it is.
    if (!year || date.size() < 5 || date[4] != '-') return std::nullopt;
    sys_days day{};
    if (date.size() == 10 && date[7] == '-') {  // YYYY-MM-DD
        const auto month = digits_at(date, 5, 2), mday = digits_at(date, 8, 2);
        if (!month || !mday) return std::nullopt;
        const year_month_day ymd{std::chrono::year{*year}, std::chrono::month(*month),
                                 std::chrono::day(*mday)};
        // ok() rejects impossible dates such as month 13 or 2023-02-29.
        if (!ymd.ok()) return std::nullopt;
        day = ymd;
    } else if (date.size() == 8) {  // YYYY-DDD
        const auto doy = digits_at(date, 5, 3);
        const std::chrono::year y{*year};
        if (!doy || *doy < 1 || *doy > (y.is_leap() ? 366 : 365)) return std::nullopt;
        // Day 1 is January 1, so 2024-060 gives 2024-02-29 in that leap year.
        day = sys_days(y / January / 1) + days(*doy - 1);
    } else {
        return std::nullopt;
    }

    const auto hour = digits_at(clock, 0, 2), minute = digits_at(clock, 3, 2),
               second = digits_at(clock, 6, 2);
    // A value for second proves that clock has at least 8 characters, so the separator reads after
    // the || chain stay in range. Second 60 is allowed, and since sys_time has no leap seconds,
    // 23:59:60 lands on the next day's 00:00:00.
    if (!hour || !minute || !second || clock[2] != ':' || clock[5] != ':' || *hour > 23 ||
        *minute > 59 || *second > 60)
        return std::nullopt;
    nanoseconds fraction{0};
    if (clock.size() > 8) {
        if (clock[8] != '.' || clock.size() == 9) return std::nullopt;
        // The first fraction digit weighs 1e8 ns, so ".5" gives 500000000 ns and ".123456" gives
        // 123456000 ns. After nine digits, scale reaches 0.
        std::int64_t scale = 100'000'000;
        for (std::size_t i = 9; i < clock.size(); ++i, scale /= 10) {
            if (clock[i] < '0' || clock[i] > '9') return std::nullopt;
            fraction += nanoseconds((clock[i] - '0') * scale);  // digits past nanoseconds add 0
        }
    }
    return EpochTime(day) + hours(*hour) + minutes(*minute) + seconds(*second) + fraction;
}

}  // namespace talvori::orbit
