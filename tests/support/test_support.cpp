/*
 * Byte-building and text helpers for the decoder tests, plus a fixed reception instant. Loading
 * this file also sets the process time zone before any test runs.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "hex.hpp"

namespace talvori::test {
namespace {

// A fixed zone three hours behind UTC, so local times in golden texts are known.
const bool zone_set = [] {
    setenv("TZ", "BRT3", 1);
    tzset();
    return true;
}();

}  // namespace

Bytes hex(std::string_view text) {
    auto r = read_hex(text);
    // Invalid hex fails the current test without stopping it, and an empty byte string is
    // returned.
    EXPECT_TRUE(r.bytes.has_value()) << r.error;
    return r.bytes.value_or(Bytes{});
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto nl = text.find('\n', start);
        // When nl is npos the length wraps, so substr takes the rest. So "a\n" gives "a" and "",
        // and empty text gives one empty line.
        lines.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) return lines;
        start = nl + 1;
    }
}

RxTime golden_time() {
    using namespace std::chrono;
    return RxTime{sys_days{year{2026} / 9 / 6} + hours{14} + minutes{3} + seconds{22}};
}

}  // namespace talvori::test
