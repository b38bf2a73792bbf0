#include "kiss.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.hpp"

namespace talvori {
namespace {

struct UnwrapCase {
    const char* input;
    const char* expected;
};

class UnwrapKiss : public ::testing::TestWithParam<UnwrapCase> {};

TEST_P(UnwrapKiss, GivesTheFrameWithoutItsEnvelope) {
    EXPECT_EQ(unwrap_kiss(test::hex(GetParam().input)), test::hex(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwrapKiss,
    ::testing::Values(UnwrapCase{"", ""},
                      // No leading FEND: returned as it is, escapes included.
                      UnwrapCase{"00 41 DB DC 42 C0", "00 41 DB DC 42 C0"},
                      UnwrapCase{"C0 00 C0", ""}, UnwrapCase{"C0 C0 C0", "C0 C0 C0"},
                      UnwrapCase{"C0 00 41 DB DC 42 C0", "41 C0 42"},
                      UnwrapCase{"C0 00 41 DB DD 42 C0", "41 DB 42"},
                      UnwrapCase{"C0 00 41 DB 42 43 C0", "41 DB 43"},
                      UnwrapCase{"C0 00 41 DB C0", "41 DB"},
                      // Runs of FENDs at both ends go; the command byte goes whatever its value.
                      UnwrapCase{"C0 C0 09 41 42 C0 C0 C0", "41 42"},
                      // No closing FEND still unwraps.
                      UnwrapCase{"C0 00 41 42", "41 42"},
                      // Two frames in one input: inner FENDs and the second command byte stay.
                      UnwrapCase{"C0 00 41 C0 C0 00 42 C0", "41 C0 C0 00 42"}));

TEST(KissFrame, RoundTripsEveryByteValue) {
    Bytes all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);
    const Bytes frame = kiss_frame(0x00, all);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), KISS_FEND), 2);
    EXPECT_EQ(frame.size(), all.size() + 2 + 3);  // two escapes; two FENDs and the command byte
    EXPECT_EQ(unwrap_kiss(frame), all);
}

}  // namespace
}  // namespace talvori
