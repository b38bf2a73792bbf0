#pragma once
// The element sets a station used, kept in its archive with their epochs, and read back to judge
// past receptions against the elements in force then.
#include <filesystem>
#include <string>
#include <vector>

#include "elements_store.hpp"

namespace talvori {

// Keeps the loaded set in the archive at path (once an object and epoch); true when it is new.
// Throws ArchiveError.
bool keep_elements(const std::filesystem::path& archive, const LoadedElements& loaded);

// What a station that stores frames does first: keeps the elements that place gives at now, if
// any, in its archive, so its receptions can later be judged against them. Empty, or the one line
// that says why they could not be read or kept.
std::string keep_elements_in_force(const ElementsPlace& place, const std::filesystem::path& archive,
                                   RxTime now);

// The sets of object kept in the archive, oldest epoch first, each read again from its text; a
// text that no longer reads as that set is left out. Throws ArchiveError.
std::vector<orbit::Elements> kept_elements(const std::filesystem::path& archive,
                                           std::uint32_t object);

// The sets of in_use's object kept in the archive with in_use among them (once an epoch), oldest
// epoch first; in_use alone when the archive does not exist or keeps no sets it can read.
std::vector<orbit::Elements> kept_elements_with(const std::filesystem::path& archive,
                                                const orbit::Elements& in_use);

}  // namespace talvori
