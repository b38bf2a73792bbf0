#pragma once
// What the attitude-sensor page writes: card texts, table cells and the CSV export, built from
// the decoded samples without the toolkit.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "frame_decoder.hpp"

namespace talvori {

inline constexpr std::size_t SENSOR_ROW_COUNT = 9;

// The value cells of one table row, in column order.
struct SensorCell {
    enum : std::size_t { time, g_a, g_b, g_c, g_d, e_x, e_y, illum, count };
};
using SensorCellTexts = std::array<std::string, SensorCell::count>;

// What a cell shows while it holds no value.
inline constexpr const char* EMPTY_CELL = "--";

// The three illumination channels: "[255, 240, 180]".
std::string illum_text(const std::array<std::uint8_t, 3>& illum);

SensorCellTexts sensor_cell_texts(const SensorSample& sample);

// The language-free texts of the three cards for a sequence of at least one sample.
struct SensorCardTexts {
    std::string sun_val;    // the largest sun-sensor channel over all samples: "1198 ADC"
    std::string sun_sub;    // the first sample's four channels: "Sample #1: [1024, 850, 210, 45]"
    std::string earth_val;  // the first sample's earth vector: "X=120, Y=84"
    std::string illum_val;  // the first sample's illumination: "[255, 240, 180]"
};
SensorCardTexts sensor_card_texts(const std::vector<SensorSample>& samples);

// The export file: the header line, then one line per row with its number and its cells as
// given, fields separated by ";" and never quoted; every line ends with a line feed.
std::string sensors_csv(const std::vector<SensorCellTexts>& rows);

}  // namespace talvori
