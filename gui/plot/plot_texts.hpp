#pragma once
// Texts of the telemetry plot: catalogue lookups in the plot's own language, the count label,
// the statistics line and the tooltip. The plot shows English for "en" and Portuguese for
// every other language code.
#include <span>
#include <string>
#include <string_view>

#include "plot_point.hpp"

namespace talvori {

// Catalogue text of key in the plot's language.
std::string_view plot_text(std::string_view lang, std::string_view key);

// "0 frames", "400 frames".
std::string frames_label(std::size_t count, std::string_view lang);

// Min, mean, max and last of the first selected metric over points.
std::string stats_line(std::span<const PlotPoint> points, const PlotSelection& selection,
                       std::string_view lang);

// The five lines of a dot's tooltip, joined by line feeds.
std::string tooltip_text(const PlotPoint& p, std::string_view lang);

}  // namespace talvori
