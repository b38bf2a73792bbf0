/*
 * Turns decoded sensor samples into the plain strings the sensor page shows and exports, using
 * only fmt and std::to_string. sensor_cell_texts gives one table row, sensor_card_texts sums up a
 * whole sample sequence for the cards, and sensors_csv joins rows of cell texts under a fixed
 * header.
 */
#include "sensor_texts.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace talvori {
namespace {

constexpr const char* CSV_HEADER =
    "#;Time_s;Sun_GSS_A;Sun_GSS_B;Sun_GSS_C;Sun_GSS_D;Earth_X;Earth_Y;Illum_ESS\n";

}  // namespace

std::string illum_text(const std::array<std::uint8_t, 3>& illum) {
    return fmt::format("[{}, {}, {}]", illum[0], illum[1], illum[2]);
}

SensorCellTexts sensor_cell_texts(const SensorSample& s) {
    return {std::to_string(s.time_sec), std::to_string(s.gss_a), std::to_string(s.gss_b),
            std::to_string(s.gss_c),    std::to_string(s.gss_d), std::to_string(s.ess_x),
            std::to_string(s.ess_y),    illum_text(s.illum)};
}

SensorCardTexts sensor_card_texts(const std::vector<SensorSample>& samples) {
    // The initializer-list form of std::max needs sun_max and all four channels to share one type;
    // starting at 0 means a sequence of all-zero channels gives "0 ADC".
    std::uint16_t sun_max = 0;
    for (const SensorSample& s : samples)
        sun_max = std::max({sun_max, s.gss_a, s.gss_b, s.gss_c, s.gss_d});
    // front() needs at least one sample; _update_sensor_view only calls this when the vector is
    // not empty.
    const SensorSample& first = samples.front();
    return {fmt::format("{} ADC", sun_max),
            fmt::format("Sample #1: [{}, {}, {}, {}]", first.gss_a, first.gss_b, first.gss_c,
                        first.gss_d),
            fmt::format("X={}, Y={}", first.ess_x, first.ess_y), illum_text(first.illum)};
}

std::string sensors_csv(const std::vector<SensorCellTexts>& rows) {
    std::string csv = CSV_HEADER;
    // Numbering starts at 1 to fill the header's "#" column, so two rows begin with "1;" and "2;".
    for (std::size_t r = 0; r < rows.size(); ++r) {
        csv += std::to_string(r + 1);
        for (const std::string& cell : rows[r]) {
            csv += ';';
            csv += cell;
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace talvori
