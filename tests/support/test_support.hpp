#pragma once
// Small helpers shared by the decoder tests.
#include <string>
#include <string_view>
#include <vector>

#include "bytes.hpp"

namespace talvori::test {

// Bytes from hex text; fails the test on invalid hex.
Bytes hex(std::string_view text);

// A byte string made of its pieces in order.
Bytes concat(std::initializer_list<Bytes> parts);

Bytes ascii(std::string_view text);

std::vector<std::string> split_lines(const std::string& text);

// 2026-09-06 14:03:22.000 UTC, the reception instant of the golden texts.
RxTime golden_time();

}  // namespace talvori::test
