#pragma once
// The two built-in frames: a real LEOP beacon in a KISS envelope and the 215-byte test vector.
#include <string_view>

namespace talvori {

extern const std::string_view REAL_LEOP_FRAME;
extern const std::string_view FULL_TEST_FRAME;

}  // namespace talvori
