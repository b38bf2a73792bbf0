// Vallado's verification set, every line: SGP4-VER.TLE gives each element set with the start,
// stop and step of its run after column 69 of line 2; tcppver.out is what the reference program
// printed for it (time, position, velocity, then fields the reference derived from them). Each
// element set's run stops at its first error, as the reference's did.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sgp4.hpp"
#include "tle.hpp"

namespace talvori::orbit {
namespace {

const std::filesystem::path VERIFICATION_DIR = TALVORI_SGP4_VERIFICATION_DIR;

// What python-sgp4 holds its own implementations to against tcppver.out: km and km/s.
constexpr double TOLERANCE = 2e-7;

std::vector<std::string> read_lines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

struct Line {
    double tsince;
    double r[3], v[3];
};

// The reference's lines: one "NNNNN xx" title per element set, then numbers.
struct Block {
    std::string title;
    std::vector<Line> lines;
};

std::vector<Block> read_reference(const std::filesystem::path& path) {
    std::vector<Block> blocks;
    for (const std::string& text : read_lines(path)) {
        if (text.find("xx") != std::string::npos) {
            blocks.push_back({text, {}});
            continue;
        }
        std::istringstream fields(text);
        Line line{};
        fields >> line.tsince >> line.r[0] >> line.r[1] >> line.r[2] >> line.v[0] >> line.v[1] >>
            line.v[2];
        EXPECT_FALSE(fields.fail()) << text;
        blocks.back().lines.push_back(line);
    }
    return blocks;
}

struct ErrorSeen {
    std::uint32_t catalog_number;
    double tsince;
    Sgp4Error error;
    bool operator==(const ErrorSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ErrorSeen& e) {
    return out << e.catalog_number << " at " << e.tsince << " min: error " << int(e.error);
}

void expect_line(const Propagation& p, double tsince, const Line& expected,
                 const std::string& where) {
    EXPECT_NEAR(tsince, expected.tsince, TOLERANCE) << where;
    const Vec3& r = p.teme.position_km;
    const Vec3& v = p.teme.velocity_km_s;
    const double got_r[3] = {r.x, r.y, r.z}, got_v[3] = {v.x, v.y, v.z};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got_r[i], expected.r[i], TOLERANCE) << where << " r[" << i << "] km";
        EXPECT_NEAR(got_v[i], expected.v[i], TOLERANCE) << where << " v[" << i << "] km/s";
    }
}

TEST(Verification, EveryLineOfTheReferenceOutput) {
    if (!std::filesystem::exists(VERIFICATION_DIR / "tcppver.out"))
        GTEST_SKIP() << "the verification set is missing: install python3-sgp4 (scripts/deps.sh "
                        "test), which ships it in "
                     << VERIFICATION_DIR;
    const auto tle = read_lines(VERIFICATION_DIR / "SGP4-VER.TLE");
    const auto reference = read_reference(VERIFICATION_DIR / "tcppver.out");

    std::vector<ErrorSeen> errors;
    std::size_t block_index = 0, lines_checked = 0;
    for (std::size_t i = 0; i + 1 < tle.size(); ++i) {
        if (tle[i].rfind("1 ", 0) != 0) continue;
        const std::string& line1 = tle[i];
        const std::string& line2 = tle[++i];
        // Three of the sets carry wrong checksums on purpose.
        const Sgp4 sgp4(parse_tle(line1, line2, TleChecksums::ignore));
        const std::uint32_t number = sgp4.elements().catalog_number;
        ASSERT_LT(block_index, reference.size());
        const Block& block = reference[block_index++];
        ASSERT_EQ(block.title, std::to_string(number) + " xx");

        std::size_t next = 0;
        const auto check = [&](double tsince) {
            const Propagation p = sgp4.propagate_minutes(tsince);
            if (!p.ok()) {
                errors.push_back({number, tsince, p.error});
                return false;
            }
            const std::string where = block.title + " at " + std::to_string(tsince) + " min";
            EXPECT_LT(next, block.lines.size()) << where << ": the reference stopped before";
            if (next < block.lines.size()) expect_line(p, tsince, block.lines[next], where);
            ++next;
            ++lines_checked;
            return true;
        };

        if (sgp4.init_error() != Sgp4Error::none) {
            // The reference printed its previous set's state again for a set that fails at epoch.
            errors.push_back({number, 0.0, sgp4.init_error()});
            EXPECT_EQ(block.lines.size(), 1u) << block.title;
            ++lines_checked;
            continue;
        }
        check(0.0);
        std::istringstream run(line2.substr(69));
        double start = 0, stop = 0, step = 0;
        run >> start >> stop >> step;
        ASSERT_FALSE(run.fail()) << line2;
        double tsince = start;
        bool stopped = false;
        for (; tsince <= stop; tsince += step) {
            if (tsince == 0.0 && start == 0.0) continue;
            if (!check(tsince)) {
                stopped = true;
                break;
            }
        }
        // The reference prints the stop time too when the steps miss it.
        if (!stopped && tsince - stop < step - 1e-6) check(stop);
        EXPECT_EQ(next, block.lines.size()) << block.title << ": lines the reference has";
    }
    EXPECT_EQ(block_index, reference.size());
    EXPECT_EQ(lines_checked + reference.size(), 700u) << "every line of tcppver.out";

    // The decaying and invalid orbits fail where the reference's did, with its codes.
    const std::vector<ErrorSeen> expected_errors = {
        {22312, 494.2028672, Sgp4Error::mean_eccentricity},
        {28350, 1560.0, Sgp4Error::mean_eccentricity},
        {28872, 55.0, Sgp4Error::decayed},
        {29141, 440.0, Sgp4Error::decayed},
        {33333, 25.0, Sgp4Error::semi_latus_rectum},
        {33334, 0.0, Sgp4Error::perturbed_eccentricity},
        {20413, 1844345.0, Sgp4Error::decayed},
    };
    ASSERT_EQ(errors.size(), expected_errors.size());
    for (std::size_t k = 0; k < errors.size(); ++k) {
        EXPECT_EQ(errors[k].catalog_number, expected_errors[k].catalog_number);
        EXPECT_NEAR(errors[k].tsince, expected_errors[k].tsince, 1e-6) << errors[k];
        EXPECT_EQ(errors[k].error, expected_errors[k].error) << errors[k];
    }
}

// The two operation modes part where the AFSPC code wraps the node of a low inclination
// (23599: 6.9 degrees, eccentric, deep space). Positions from python-sgp4 in each mode.
TEST(Verification, OperationModes) {
    const Elements e =
        parse_tle("1 23599U 95029B   06171.76535463  .00085586  12891-6  12956-2 0  2905",
                  "2 23599   6.9327   0.2849 5782022 274.4436  25.2425  4.47796565123555");
    const Sgp4 afspc(e, OperationMode::afspc), improved(e, OperationMode::improved);
    struct Case {
        double tsince;
        Vec3 afspc_km, improved_km;
    };
    const Case cases[] = {
        {0.0,
         {9892.637943407, 35.761449691, -1.082288376},
         {9892.637943407, 35.761449691, -1.082288376}},
        {1440.0,
         {-4850.703027344, 23699.330188065, 2874.433157314},
         {-4851.706998809, 23699.127855881, 2874.407019507}},
        {4320.0,
         {-3843.777531906, 24029.992333071, 2897.506639327},
         {-3844.948586709, 24029.808490201, 2897.477677264}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(norm(afspc.propagate_minutes(c.tsince).teme.position_km - c.afspc_km), 0.0,
                    1e-6)
            << c.tsince;
        EXPECT_NEAR(norm(improved.propagate_minutes(c.tsince).teme.position_km - c.improved_km),
                    0.0, 1e-6)
            << c.tsince;
    }
}

}  // namespace
}  // namespace talvori::orbit
