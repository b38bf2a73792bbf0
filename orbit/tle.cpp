#include "tle.hpp"

#include <fmt/format.h>

#include <cmath>

#include "number_text.hpp"

namespace talvori::orbit {

namespace {

// Only the first 69 columns are read. A longer line passes the length check, and its extra
// characters are ignored, since the checksum digit is taken from column 69.
constexpr std::size_t TLE_LINE_LENGTH = 69;

constexpr FieldNames TLE_FIELDS{
    "catalogue number", "line 2 mean motion",         "line 2 eccentricity", "line 2 inclination",
    "line 2 RAAN",      "line 2 argument of perigee", "line 2 mean anomaly"};

// One line and its number, so every error names "line N <field>".
class TleLine {
  public:
    TleLine(std::string_view text, int number) : text_(text), number_(number) {
        // Only trailing CR and LF are stripped, so a file with CRLF line endings still passes the
        // length check.
        while (!text_.empty() && (text_.back() == '\r' || text_.back() == '\n'))
            text_.remove_suffix(1);
        if (text_.size() < TLE_LINE_LENGTH)
            fail("length",
                 fmt::format("{} characters, a line has {}", text_.size(), TLE_LINE_LENGTH));
        // Indexing text_[0] and text_[1] is in range only because the length check above throws
        // first for a short line.
        if (text_[0] != char('0' + number) || text_[1] != ' ')
            fail("line number", fmt::format("the line must begin with \"{} \"", number));
    }

    // Columns first to last, 1-based as the format's tables count them.
    std::string_view columns(std::size_t first, std::size_t last) const {
        // A range maps to a 0-based substring: columns(3, 7) is substr(2, 5), the five catalogue
        // characters.
        return text_.substr(first - 1, last - first + 1);
    }

    [[noreturn]] void fail(std::string_view field, const std::string& problem) const {
        throw ElementsError(fmt::format("line {} {}", number_, field), problem);
    }

    double number(std::size_t first, std::size_t last, std::string_view field) const {
        const auto text = columns(first, last);
        const auto value = parse_number(text);
        if (!value) fail(field, fmt::format("\"{}\" is not a number", text));
        return *value;
    }

    // A blank field is 0 (ephemeris type, element set number and revolutions are often blank).
    std::int64_t integer_or_zero(std::size_t first, std::size_t last,
                                 std::string_view field) const {
        const auto text = columns(first, last);
        if (trim_blanks(text).empty()) return 0;
        const auto value = parse_integer(text);
        // A negative value is rejected here too, so a counter field can never come back below
        // zero.
        if (!value || *value < 0) fail(field, fmt::format("\"{}\" is not a whole number", text));
        return *value;
    }

    // " 12345-6" is 0.12345e-6: a sign, five digits after an assumed point, a signed exponent.
    // Blank digits count as zeros.
    double assumed_point(std::size_t first, std::string_view field) const {
        // The field spans eight columns from first. Trace of "-11606-4": sign '-', digits "11606",
        // exponent sign '-', exponent '4'. The mantissa is parsed from "-.11606", the power is -4,
        // and the result is -1.1606e-5.
        const auto text = columns(first, first + 7);
        std::string digits(text.substr(1, 5));
        for (char& c : digits)
            if (c == ' ') c = '0';
        const char sign = text[0], exponent_sign = text[6];
        const char exponent = text[7] == ' ' ? '0' : text[7];
        const bool well_formed =
            (sign == ' ' || sign == '+' || sign == '-') &&
            digits.find_first_not_of("0123456789") == std::string::npos &&
            (exponent_sign == ' ' || exponent_sign == '+' || exponent_sign == '-') &&
            exponent >= '0' && exponent <= '9';
        if (!well_formed)
            fail(field, fmt::format("\"{}\" is not a number like \" 12345-6\"", text));
        // Read as the text "-.12345" is, so the value is the nearest double to it.
        const double mantissa = *parse_number(fmt::format("{}.{}", sign == '-' ? "-" : "", digits));
        const int power = (exponent - '0') * (exponent_sign == '-' ? -1 : 1);
        return mantissa * std::pow(10.0, double(power));
    }

    std::uint32_t catalog_number() const {
        const auto text = columns(3, 7);
        const auto number = decode_alpha5(text);
        if (!number)
            fail("catalogue number",
                 fmt::format("\"{}\" is neither five digits nor Alpha-5", text));
        return *number;
    }

    void check_checksum(TleChecksums checksums) const {
        if (checksums == TleChecksums::ignore) return;
        const int sum = tle_checksum(text_);
        // The checksum digit sits in column 69, the last one the length check guarantees.
        const char given = text_[TLE_LINE_LENGTH - 1];
        if (given < '0' || given > '9')
            fail("checksum",
                 fmt::format("\"{}\" is not a digit (the line sums to {})", given, sum));
        if (given - '0' != sum)
            fail("checksum", fmt::format("{} given, the line sums to {}", given, sum));
    }

  private:
    std::string_view text_;
    int number_;
};

EpochTime tle_epoch(const TleLine& line) {
    using namespace std::chrono;
    const auto two_digit_year = parse_integer(line.columns(19, 20));
    // The test of column 19 rejects a year written as a blank and one digit, which the integer
    // parse alone would let through.
    if (!two_digit_year || *two_digit_year < 0 || line.columns(19, 19) == " ")
        line.fail("epoch year", fmt::format("\"{}\" is not two digits", line.columns(19, 20)));
    // The format's own rule: 57 to 99 are 1957 to 1999, 00 to 56 are 2000 to 2056.
    const int year = int(*two_digit_year) + (*two_digit_year < 57 ? 2000 : 1900);
    const double day_of_year = line.number(21, 32, "epoch day");
    const std::chrono::year y{year};
    // Day 1.0 is January 1 at 0h, so the upper bound is exclusive. For example, 366.5 is accepted
    // for 2024 but rejected for 2023.
    if (day_of_year < 1 || day_of_year >= (y.is_leap() ? 367 : 366))
        line.fail("epoch day", fmt::format("{} is not a day of {}", day_of_year, year));
    // The fraction read on its own: within the whole number it would lose nanoseconds.
    const auto day_text = trim_blanks(line.columns(21, 32));
    const auto point = day_text.find('.');
    // For the text "123.45678901", the fraction is reparsed from "0.45678901" and scaled to
    // nanoseconds. int() truncates the whole part to 123, which adds 122 days to January 1.
    const double fraction = point == std::string_view::npos
                                ? 0.0
                                : *parse_number(fmt::format("0{}", day_text.substr(point)));
    return EpochTime(sys_days(y / January / 1)) + days(int(day_of_year) - 1) +
           nanoseconds(std::llround(fraction * 86'400e9));
}

}  // namespace

std::optional<std::uint32_t> decode_alpha5(std::string_view field) {
    if (field.size() != 5) return std::nullopt;
    std::uint32_t leading = 0;
    const char first = field[0];
    if (first >= 'A' && first <= 'Z') {
        if (first == 'I' || first == 'O') return std::nullopt;
        leading = std::uint32_t(first - 'A' + 10) - (first > 'I') - (first > 'O');
    } else if (first >= '0' && first <= '9') {
        leading = std::uint32_t(first - '0');
    } else if (first != ' ') {
        return std::nullopt;
    }
    std::uint32_t rest = 0;
    bool digits_begun = first != ' ';
    for (const char c : field.substr(1)) {
        if (c == ' ' && !digits_begun) continue;
        if (c < '0' || c > '9') return std::nullopt;
        digits_begun = true;
        rest = rest * 10 + std::uint32_t(c - '0');
    }
    if (!digits_begun) return std::nullopt;
    return leading * 10'000 + rest;
}

// Sums the digits of the first 68 columns, counts each minus sign as 1 and every other character
// as 0, and keeps the last decimal digit of the sum.
int tle_checksum(std::string_view line) {
    int sum = 0;
    for (const char c : line.substr(0, TLE_LINE_LENGTH - 1)) {
        if (c >= '0' && c <= '9') sum += c - '0';
        if (c == '-') ++sum;
    }
    return sum % 10;
}

Elements parse_tle(std::string_view line1_text, std::string_view line2_text,
                   TleChecksums checksums) {
    const TleLine line1(line1_text, 1), line2(line2_text, 2);
    line1.check_checksum(checksums);
    line2.check_checksum(checksums);

    Elements e;
    e.catalog_number = line1.catalog_number();
    if (line2.catalog_number() != e.catalog_number)
        line2.fail("catalogue number", fmt::format("\"{}\" differs from line 1's \"{}\"",
                                                   line2.columns(3, 7), line1.columns(3, 7)));
    const char classification = line1.columns(8, 8)[0];
    // A blank classification column is stored as 'U'.
    e.classification = classification == ' ' ? 'U' : classification;
    e.international_designator = std::string(trim_blanks(line1.columns(10, 17)));
    e.epoch = tle_epoch(line1);
    e.mean_motion_dot = line1.number(34, 43, "mean motion derivative");
    e.mean_motion_ddot = line1.assumed_point(45, "mean motion second derivative");
    e.bstar = line1.assumed_point(54, "B*");
    e.ephemeris_type = int(line1.integer_or_zero(63, 63, "ephemeris type"));
    e.element_set_number = int(line1.integer_or_zero(65, 68, "element set number"));

    e.inclination_deg = line2.number(9, 16, "inclination");
    e.raan_deg = line2.number(18, 25, "RAAN");
    // The seven eccentricity columns carry an assumed leading point, and blanks count as zeros:
    // "0001234" becomes 0.0001234. A sign character is rejected explicitly, even where the integer
    // parse would take it.
    std::string eccentricity(line2.columns(27, 33));
    for (char& c : eccentricity)
        if (c == ' ') c = '0';
    const auto eccentricity_digits = parse_integer(eccentricity);
    if (!eccentricity_digits || *eccentricity_digits < 0 ||
        eccentricity.find_first_of("+-") != std::string::npos)
        line2.fail("eccentricity", fmt::format("\"{}\" is not seven digits", eccentricity));
    e.eccentricity = *parse_number("." + eccentricity);
    e.arg_of_perigee_deg = line2.number(35, 42, "argument of perigee");
    e.mean_anomaly_deg = line2.number(44, 51, "mean anomaly");
    e.mean_motion_rev_per_day = line2.number(53, 63, "mean motion");
    e.rev_at_epoch = line2.integer_or_zero(64, 68, "revolution number");

    check_elements(e, TLE_FIELDS);
    return e;
}

}  // namespace talvori::orbit
