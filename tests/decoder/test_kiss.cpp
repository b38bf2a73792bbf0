#include <gtest/gtest.h>

#include "decoder/kiss.hpp"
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
    ::testing::Values(
        UnwrapCase{"", ""},
        // No leading FEND: returned as it is, escapes included.
        UnwrapCase{"00 41 DB DC 42 C0", "00 41 DB DC 42 C0"},
        UnwrapCase{"C0 00 C0", ""},
        UnwrapCase{"C0 C0 C0", "C0 C0 C0"},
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

}  // namespace
}  // namespace talvori
