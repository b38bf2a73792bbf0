#include "sky_watch.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <string_view>

#include "elements_store.hpp"

namespace talvori {
namespace {

// A low orbit's pass lasts under twenty minutes: a search this far back sees the rise of one
// under way.
constexpr std::chrono::hours LOOK_BACK{1};
constexpr std::chrono::hours SEARCH_AGAIN_AFTER{24};

}  // namespace

void SkyWatch::follow(const Settings& settings, RxTime now) {
    settings_ = settings;
    load(now);
    search(now);
}

void SkyWatch::load(RxTime now) {
    sky_.reset();
    error_.clear();
    stale_ = false;
    const SkyStation station = sky_station_of(settings_);
    if (station.where.latitude_deg == 0.0 && station.where.longitude_deg == 0.0) {
        trouble_ = SkyTrouble::no_station;
        return;
    }
    const ElementsPlace place = elements_place_of(settings_, {}, std::nullopt, data_dir_);
    const ElementsFile file = elements_file(place);
    std::error_code ec;
    if (!std::filesystem::exists(file.path, ec) && file.origin == ElementsOrigin::cache) {
        trouble_ = SkyTrouble::no_elements;
        return;
    }
    trouble_ = SkyTrouble::bad_elements;
    // Never a FIFO or a device: the window must not wait on it.
    if (std::filesystem::exists(file.path, ec) &&
        !std::filesystem::is_regular_file(file.path, ec)) {
        error_ = fmt::format("{}: not a regular file", file.path);
        return;
    }
    try {
        const std::optional<LoadedElements> loaded = load_elements(place, now);
        if (!loaded) {
            trouble_ = SkyTrouble::no_elements;
            return;
        }
        sky_.emplace(loaded->text, place.norad_id, station);
        stale_ = loaded->stale;
        age_days_ = loaded->age_days;
        trouble_ = SkyTrouble::none;
    } catch (const std::exception& e) {  // unreadable, a field named, or no set of norad_id
        error_ = fmt::format("{}: {}", file.path, e.what());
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
        load(now);  // the file may hold newer elements by now
        search(now);
    }
    SkyNow out{
        .trouble = trouble_, .pass = {}, .point = {}, .stale = stale_, .age_days = age_days_};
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
