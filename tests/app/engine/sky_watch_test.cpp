// The window's sky reads its elements where the command line does: tle_path, else the cache that
// --update-tle and the paste box write; elements past tle_max_age_days are told as stale.
#include "sky_watch.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "elements_store.hpp"
#include "elements_test_data.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono;

Settings lisbon(std::string tle_path = {}) {
    Settings s;
    s.station_lat = 38.7;
    s.station_lon = -9.1;
    s.tle_path = std::move(tle_path);
    return s;
}

TEST(SkyWatch, ReadsTheCacheWithoutATlePathAndTellsStaleElements) {
    test::TempDir dir;
    const RxTime week_later = test::EPOCH_28057 + days(8);
    SkyWatch watch(dir.path());
    watch.follow(lisbon(), week_later);
    EXPECT_EQ(watch.trouble(), SkyTrouble::no_elements);

    save_elements(test::TLE_28057, elements_place_of(lisbon(), {}, std::nullopt, dir.path()),
                  week_later);
    watch.follow(lisbon(), week_later);
    ASSERT_EQ(watch.trouble(), SkyTrouble::none) << watch.error();
    const SkyNow late = watch.at(week_later);
    EXPECT_TRUE(late.pass.has_value());
    EXPECT_TRUE(late.stale);
    EXPECT_NEAR(late.age_days, 8.0, 0.01);

    const RxTime next_day = test::EPOCH_28057 + days(1);
    watch.follow(lisbon(), next_day);
    EXPECT_FALSE(watch.at(next_day).stale);
}

// tle_path comes before the cache; a bad file names itself and the field.
TEST(SkyWatch, TlePathComesFirstAndABadFileIsNamed) {
    test::TempDir dir;
    const RxTime now = test::EPOCH_28057 + days(1);
    save_elements(test::TLE_28057, elements_place_of(lisbon(), {}, std::nullopt, dir.path()), now);
    const std::filesystem::path bad = dir.path() / "bad.tle";
    std::string text = test::TLE_28057;
    text[68] = text[68] == '0' ? '1' : '0';  // the first line's checksum
    std::ofstream(bad) << text;
    SkyWatch watch(dir.path());
    watch.follow(lisbon(bad.string()), now);
    EXPECT_EQ(watch.trouble(), SkyTrouble::bad_elements);
    EXPECT_TRUE(watch.error().starts_with(bad.string() + ": ")) << watch.error();
    EXPECT_NE(watch.error().find("checksum"), std::string::npos) << watch.error();

    watch.follow(lisbon(dir.path().string()), now);  // a directory: refused, never read
    EXPECT_EQ(watch.trouble(), SkyTrouble::bad_elements);
    EXPECT_NE(watch.error().find("not a regular file"), std::string::npos) << watch.error();
}

}  // namespace
}  // namespace talvori
