#include "sky_watch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string_view>

#include "files.hpp"

namespace talvori {
namespace {

// A low orbit's pass lasts under twenty minutes: a search this far back sees the rise of one
// under way.
constexpr std::chrono::hours LOOK_BACK{1};
constexpr std::chrono::hours SEARCH_AGAIN_AFTER{24};

}  // namespace

void SkyWatch::follow(const Settings& settings, RxTime now) {
    settings_ = settings;
    load();
    search(now);
}

void SkyWatch::load() {
    sky_.reset();
    error_.clear();
    const SkyStation station = sky_station_of(settings_);
    const std::string path = config_text(settings_.tle_path);
    if (station.where.latitude_deg == 0.0 && station.where.longitude_deg == 0.0) {
        trouble_ = SkyTrouble::no_station;
        return;
    }
    if (path.empty()) {
        trouble_ = SkyTrouble::no_elements;
        return;
    }
    trouble_ = SkyTrouble::bad_elements;
    // Never a FIFO or a device: the window must not wait on it.
    ReadOptions regular_only;
    regular_only.regular_only = true;
    const FileRead file = read_file_bytes(path, regular_only);
    if (!file.ok) {
        error_ = fmt::format("{}: {}", path, file.error);
        return;
    }
    const long long norad = parse_decimal_integer(config_text(settings_.norad_id)).value_or(0);
    try {
        sky_.emplace(
            std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()),
            norad, station);
        trouble_ = SkyTrouble::none;
    } catch (const orbit::ElementsError& e) {
        error_ = fmt::format("{}: {}", path, e.what());
    } catch (const std::exception& e) {
        error_ = fmt::format("{}: {}", path, e.what());
    }
}

void SkyWatch::search(RxTime now) {
    passes_.clear();
    searched_at_ = now;
    ++generation_;
    if (!sky_) return;
    try {
        passes_ = sky_->passes(now - LOOK_BACK, now + SKY_SPAN).passes;
    } catch (const std::exception& e) {  // a minimum elevation out of range
        trouble_ = SkyTrouble::bad_elements;
        error_ = e.what();
        sky_.reset();
    }
}

SkyNow SkyWatch::at(RxTime now) {
    if (now - searched_at_ >= SEARCH_AGAIN_AFTER || now < searched_at_) {
        load();  // the file may hold newer elements by now
        search(now);
    }
    SkyNow out{.trouble = trouble_, .pass = {}, .point = {}};
    if (!sky_) return out;
    const auto ahead = std::find_if(passes_.begin(), passes_.end(),
                                    [now](const orbit::Pass& p) { return p.los >= now; });
    if (ahead == passes_.end()) return out;
    out.pass = *ahead;
    if (ahead->aos <= now) {
        try {
            out.point = sky_->at(now);
        } catch (const std::exception&) {
            // The orbit ends within the pass: its look is not shown.
        }
    }
    return out;
}

}  // namespace talvori
