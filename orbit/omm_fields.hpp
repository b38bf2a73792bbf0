#pragma once
// One OMM's fields by key, whatever encoding they came in, made into elements.
#include <map>
#include <string>

#include "elements.hpp"

namespace talvori::orbit {

using OmmFields = std::map<std::string, std::string, std::less<>>;

// Throws ElementsError naming the key of a missing or bad field.
Elements elements_from_omm(const OmmFields& fields);

}  // namespace talvori::orbit
