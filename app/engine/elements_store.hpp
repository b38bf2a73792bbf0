#pragma once
// Where the satellite's elements come from, in one place: the file of --tle, else the setting
// tle_path, else the cache file in the data directory that --update-tle and the window's paste box
// write through save_elements. Every load tells the elements' epoch, their origin and whether they
// are stale: older than tle_max_age_days at the clock's instant, which the caller gives.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app_dirs.hpp"
#include "bytes.hpp"
#include "elements.hpp"
#include "settings.hpp"

namespace talvori {

// The cache file's name in the data directory.
inline constexpr std::string_view ELEMENTS_CACHE_FILE = "talvori1_elements.txt";

enum class ElementsOrigin { tle_option, tle_path, cache };

// What a load looks at.
struct ElementsPlace {
    std::string tle_option;  // --tle FILE; empty: the settings'
    std::string tle_path;    // the setting tle_path; empty: the cache
    std::filesystem::path cache;
    long long norad_id = 0;  // the set of this catalogue number; 0: the first set
    double max_age_days = 7.0;

    bool operator==(const ElementsPlace&) const = default;
};

// The place the settings describe, with --tle and --norad-id when given.
ElementsPlace elements_place_of(const Settings& settings, std::string tle_option = {},
                                std::optional<long long> norad_id = std::nullopt,
                                const std::filesystem::path& data_dir = get_data_dir());

struct LoadedElements {
    orbit::Elements elements;  // the chosen set
    std::string text;          // the whole text it was read from
    ElementsOrigin origin = ElementsOrigin::cache;
    std::string path;
    double age_days = 0;  // from the epoch to the clock's instant; negative for a future epoch
    bool stale = false;   // age_days above max_age_days
};

// "--tle FILE", "tle_path FILE" or "cache FILE".
std::string origin_text(const LoadedElements& loaded);

// The set of norad_id among the sets of text (the first when norad_id is 0). Throws
// orbit::ElementsError for text that cannot be read, std::runtime_error when no set has that
// number.
orbit::Elements choose_elements(std::string_view text, long long norad_id);

// The file a load reads, and its origin: --tle, else tle_path, else the cache.
struct ElementsFile {
    ElementsOrigin origin;
    std::string path;
};
ElementsFile elements_file(const ElementsPlace& place);

// The elements of the first place that has some: nothing when neither --tle nor tle_path is given
// and there is no cache file. Throws std::runtime_error with the platform's reason when the file
// (elements_file names it) cannot be read, orbit::ElementsError (naming the field) when its text
// holds no usable set, std::runtime_error when it has none of norad_id.
std::optional<LoadedElements> load_elements(const ElementsPlace& place, RxTime now);

// Reads text as elements and, when it holds the set of place.norad_id, makes it the cache file,
// replaced whole or not at all; throws as load_elements does, or std::system_error when the file
// cannot be written, and the cache stays as it was.
LoadedElements save_elements(std::string_view text, const ElementsPlace& place, RxTime now);

// The one status line of stale elements, in lang ("en", "pt").
std::string stale_elements_line(const LoadedElements& loaded, double max_age_days,
                                std::string_view lang);

// "2026-09-06T14:03:22.641Z": an epoch to the millisecond.
std::string epoch_text(orbit::EpochTime epoch);

}  // namespace talvori
