/*
 * Finds, parses, ages and stores the satellite's elements. elements_file picks the file by
 * precedence (--tle, then tle_path, then the cache). load_elements reads that file, and judged
 * picks the set and computes its age against the caller's clock. save_elements runs the same
 * judgement before writing anything, so a text without the wanted set never reaches the cache. The
 * remaining functions format the origin, the epoch and the stale warning for display.
 */
#include "elements_store.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <stdexcept>

#include "catalogue.hpp"
#include "files.hpp"
#include "omm.hpp"
#include "time_text.hpp"

namespace talvori {
namespace {

// Elements are a few hundred bytes a set; a catalogue of every object is a few megabytes.
constexpr std::uint64_t ELEMENTS_SIZE_LIMIT = std::uint64_t{64} << 20;

// Age is counted in days of 86400 seconds: an epoch 36 hours before now gives 1.5. A set is stale
// only above max_age_days, so an age of exactly 7.0 under the default is not stale.
LoadedElements judged(std::string text, ElementsOrigin origin, std::string path,
                      const ElementsPlace& place, RxTime now) {
    LoadedElements loaded{.elements = choose_elements(text, place.norad_id),
                          .text = std::move(text),
                          .origin = origin,
                          .path = std::move(path)};
    loaded.age_days =
        std::chrono::duration<double, std::ratio<86400>>(now - loaded.elements.epoch).count();
    loaded.stale = loaded.age_days > place.max_age_days;
    return loaded;
}

}  // namespace

// An explicit --norad-id wins over the setting. A norad_id setting that is absent or not a decimal
// integer gives 0, which selects the first set.
ElementsPlace elements_place_of(const Settings& settings, std::string tle_option,
                                std::optional<long long> norad_id,
                                const std::filesystem::path& data_dir) {
    return {.tle_option = std::move(tle_option),
            .tle_path = config_text(settings.tle_path),
            .cache = data_dir / ELEMENTS_CACHE_FILE,
            .norad_id = norad_id.value_or(
                parse_decimal_integer(config_text(settings.norad_id)).value_or(0)),
            .max_age_days = config_number(settings.tle_max_age_days).value_or(7.0)};
}

std::string origin_text(const LoadedElements& loaded) {
    // ElementsOrigin::cache breaks to the return after the switch, so any value outside the three
    // named ones also reads as cache.
    switch (loaded.origin) {
        case ElementsOrigin::tle_option:
            return "--tle " + loaded.path;
        case ElementsOrigin::tle_path:
            return "tle_path " + loaded.path;
        case ElementsOrigin::cache:
            break;
    }
    return "cache " + loaded.path;
}

orbit::Elements choose_elements(std::string_view text, long long norad_id) {
    const std::vector<orbit::Elements> sets = orbit::parse_elements(text);
    // The first matching set in text order wins; with norad_id 0 that is simply the first set.
    for (const orbit::Elements& e : sets)
        if (norad_id == 0 || e.catalog_number == static_cast<unsigned long long>(norad_id))
            return e;
    if (sets.empty()) throw std::runtime_error("no element set in the text");  // JSON's "[]"
    throw std::runtime_error(
        fmt::format("no element set of NORAD ID {} among the {} given", norad_id, sets.size()));
}

ElementsFile elements_file(const ElementsPlace& place) {
    if (!place.tle_option.empty()) return {ElementsOrigin::tle_option, place.tle_option};
    if (!place.tle_path.empty()) return {ElementsOrigin::tle_path, place.tle_path};
    return {ElementsOrigin::cache, place.cache.string()};
}

std::optional<LoadedElements> load_elements(const ElementsPlace& place, RxTime now) {
    auto [origin, path] = elements_file(place);
    std::error_code ec;
    // Only the cache may be absent: a missing --tle or tle_path file goes on to map_file and
    // throws. An error while checking for the cache also counts as absent.
    if (origin == ElementsOrigin::cache && !std::filesystem::exists(place.cache, ec))
        return std::nullopt;
    // A stream (a pipe, <(curl ...)) is spooled like a recording.
    const FileMap file = map_file(
        path, {.regular_only = false, .keep_going = {}, .spool_limit = ELEMENTS_SIZE_LIMIT});
    if (!file.ok) throw std::runtime_error(file.error);
    const ByteView bytes = file.content.bytes();
    return judged(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), origin,
                  std::move(path), place, now);
}

LoadedElements save_elements(std::string_view text, const ElementsPlace& place, RxTime now) {
    // Judging first means a text that fails to parse, or lacks the set, throws before the file is
    // touched.
    LoadedElements loaded =
        judged(std::string(text), ElementsOrigin::cache, place.cache.string(), place, now);
    // The cache gets mode 0644: read-write for the owner, read-only for everyone else.
    write_file_atomically(place.cache, loaded.text, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    return loaded;
}

std::string stale_elements_line(const LoadedElements& loaded, double max_age_days,
                                std::string_view lang) {
    // The template comes from the translation table as a runtime format string with the named
    // fields object, epoch, age, max and origin. The age is rounded to one decimal, so 8.04 prints
    // as 8.0.
    return fmt::format(fmt::runtime(t(lang, "elements_stale")),
                       fmt::arg("object", loaded.elements.catalog_number),
                       fmt::arg("epoch", epoch_text(loaded.elements.epoch)),
                       fmt::arg("age", fmt::format("{:.1f}", loaded.age_days)),
                       fmt::arg("max", max_age_days), fmt::arg("origin", origin_text(loaded)));
}

std::string epoch_text(orbit::EpochTime epoch) {
    // Rounds down to whole milliseconds before formatting, so no sub-millisecond part is ever
    // rounded up into the next millisecond.
    return format_time_iso_utc(std::chrono::floor<std::chrono::milliseconds>(epoch));
}

}  // namespace talvori
