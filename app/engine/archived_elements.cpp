/*
 * Keeps the orbital element sets a station used in its archive and reads them back by object. Each
 * set is stored as its source text, together with its object number and its epoch as a tick count.
 * Reading parses each text again and picks the one set that matches both the object and the epoch.
 * kept_elements_with adds the set now in use, so a caller gets at least that one.
 */
#include "archived_elements.hpp"

#include <algorithm>

#include "element_sets.hpp"
#include "omm.hpp"

namespace talvori {

// The epoch is stored as a count of its clock's ticks; kept_elements compares the same count, so
// both sides rely on one clock.
bool keep_elements(const std::filesystem::path& archive, const LoadedElements& loaded) {
    return keep_element_set(archive, {.object = loaded.elements.catalog_number,
                                      .epoch_ns = loaded.elements.epoch.time_since_epoch().count(),
                                      .origin = origin_text(loaded),
                                      .text = loaded.text});
}

std::string keep_elements_in_force(const ElementsPlace& place, const std::filesystem::path& archive,
                                   RxTime now) {
    // Any failure, whether loading or keeping, becomes one status line instead of an exception;
    // having no elements at now is not a failure and gives an empty string.
    try {
        if (const auto loaded = load_elements(place, now)) keep_elements(archive, *loaded);
        return {};
    } catch (const std::exception& e) {
        return std::string("[-] The elements in force are not kept in the archive: ") + e.what();
    }
}

std::vector<orbit::Elements> kept_elements(const std::filesystem::path& archive,
                                           std::uint32_t object) {
    Database db(archive, Database::Mode::read_only);
    std::vector<orbit::Elements> sets;
    for (const ElementSetRow& row : element_sets(db, object)) {
        try {
            // A text may hold several sets (a file of many objects, or of one object's history).
            const std::vector<orbit::Elements> in_text = orbit::parse_elements(row.text);
            // Both the object and the exact epoch count must match, so a text holding three epochs
            // of one object yields only the row's own set.
            const auto set = std::find_if(in_text.begin(), in_text.end(), [&](const auto& e) {
                return e.catalog_number == object &&
                       e.epoch.time_since_epoch().count() == row.epoch_ns;
            });
            // A text that parses but holds no matching set adds nothing.
            if (set != in_text.end()) sets.push_back(*set);
        } catch (const orbit::ElementsError&) {
            // Kept by an earlier program that read more than this one: not a set of this one.
        }
    }
    return sets;
}

std::vector<orbit::Elements> kept_elements_with(const std::filesystem::path& archive,
                                                const orbit::Elements& in_use) {
    std::vector<orbit::Elements> sets;
    std::error_code ec;
    // An empty path or a missing archive skips the read; an error from exists is left in ec and
    // treated as absent.
    if (!archive.empty() && std::filesystem::exists(archive, ec)) {
        try {
            sets = kept_elements(archive, in_use.catalog_number);
        } catch (const std::exception&) {
            // An archive without the table (older, or another program's): the set in use alone.
        }
    }
    // Sorting runs only when in_use is added; when its epoch is already kept, the kept copy stands
    // and the order is as read.
    if (std::none_of(sets.begin(), sets.end(),
                     [&](const orbit::Elements& e) { return e.epoch == in_use.epoch; })) {
        sets.push_back(in_use);
        std::sort(sets.begin(), sets.end(),
                  [](const auto& a, const auto& b) { return a.epoch < b.epoch; });
    }
    return sets;
}

}  // namespace talvori
