// Where the elements come from (--tle, tle_path, the cache), whether they are stale at an
// injected instant, and the cache replaced whole or not at all.
#include "elements_store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "elements_test_data.hpp"
#include "temp_dir.hpp"

namespace talvori {
namespace {

using namespace std::chrono_literals;
using test::EPOCH_28057;

class ElementsStore : public ::testing::Test {
  protected:
    // Returns the path as a string, the form that tle_option and tle_path take.
    std::string write(const std::string& name, const std::string& text) {
        const auto path = dir.path() / name;
        std::ofstream(path) << text;
        return path.string();
    }
    std::string read(const std::filesystem::path& path) {
        std::ostringstream text;
        text << std::ifstream(path).rdbuf();
        return text.str();
    }
    test::TempDir dir;
    ElementsPlace place{.tle_option = {},
                        .tle_path = {},
                        .cache = dir.path() / ELEMENTS_CACHE_FILE,
                        .norad_id = 28057};
};

TEST_F(ElementsStore, TheOptionComesFirstThenTheSettingThenTheCache) {
    const std::string option = write("option.tle", "OPTION\n" + test::TLE_28057);
    const std::string setting = write("setting.tle", "SETTING\n" + test::TLE_28057);
    // With no option, no setting and no cache file, load_elements gives no value instead of
    // throwing.
    EXPECT_FALSE(load_elements(place, EPOCH_28057).has_value()) << "nothing anywhere";
    // From here on the cache holds the OMM form, whose object name is CBERS 2.
    write(std::string(ELEMENTS_CACHE_FILE), test::OMM_28057);
    struct Case {
        std::string option, setting;
        ElementsOrigin origin;
        std::string name;
    };
    // Each TLE file's first line names it, so the loaded name shows which source won: the option
    // over the setting, and the setting over the cache.
    const Case cases[] = {
        {option, setting, ElementsOrigin::tle_option, "OPTION"},
        {"", setting, ElementsOrigin::tle_path, "SETTING"},
        {"", "", ElementsOrigin::cache, "CBERS 2"},
    };
    for (const Case& c : cases) {
        place.tle_option = c.option;
        place.tle_path = c.setting;
        const auto loaded = load_elements(place, EPOCH_28057);
        ASSERT_TRUE(loaded.has_value()) << c.name;
        EXPECT_EQ(loaded->origin, c.origin);
        EXPECT_EQ(loaded->elements.name, c.name);
        EXPECT_EQ(loaded->elements.catalog_number, 28057u);
    }
    // A named file that cannot be read is an error, never a quiet fall to the next place.
    place.tle_path = (dir.path() / "gone.tle").string();
    EXPECT_THROW(load_elements(place, EPOCH_28057), std::runtime_error);
}

TEST_F(ElementsStore, ElementsOlderThanTheMaximumAgeAtTheClocksInstantAreStale) {
    place.tle_option = write("e.tle", test::TLE_28057);
    // Elements older than 7 days at the given instant count as stale.
    place.max_age_days = 7;
    struct Case {
        RxTime now;
        bool stale;
    };
    // One day before the epoch and six days after are not stale; seven days and an hour after is.
    for (const Case c : {Case{EPOCH_28057 - 24h, false}, Case{EPOCH_28057 + 24h * 6, false},
                         Case{EPOCH_28057 + 24h * 7 + 1h, true}}) {
        const auto loaded = load_elements(place, c.now);
        EXPECT_EQ(loaded->stale, c.stale) << loaded->age_days;
    }
    // Thirty days after the epoch gives an age of 30.0 days.
    const auto old = load_elements(place, EPOCH_28057 + 24h * 30);
    EXPECT_NEAR(old->age_days, 30.0, 0.01);
    // The line gives the catalogue number, the epoch, the age to one decimal, the limit and where
    // the set came from, then how to fetch new ones. "pt" gives the Portuguese wording.
    const std::string en = stale_elements_line(*old, 7, "en");
    EXPECT_EQ(en,
              "[!] Stale elements: the epoch of 28057, 2006-06-26T18:52:04.079Z, is 30.0 days old "
              "(tle_max_age_days 7; --tle " +
                  place.tle_option + "); --update-tle fetches new ones");
    EXPECT_NE(stale_elements_line(*old, 7, "pt").find("desatualizados"), std::string::npos);
}

TEST_F(ElementsStore, TheCacheIsReplacedOnlyByElementsOfTheSatellite) {
    // The save checks the text and writes it as the cache. It reports origin cache and the age at
    // the given instant, here one day.
    const auto saved = save_elements(test::OMM_28057, place, EPOCH_28057 + 24h);
    EXPECT_EQ(saved.origin, ElementsOrigin::cache);
    EXPECT_NEAR(saved.age_days, 1.0, 0.01);
    EXPECT_EQ(read(place.cache), test::OMM_28057);
    std::string other_satellite = test::OMM_28057;
    other_satellite.replace(other_satellite.find("28057"), 5, "28058");
    for (const std::string& bad :
         {std::string("No GP data found"), other_satellite, test::TLE_28057.substr(0, 80)}) {
        EXPECT_ANY_THROW(save_elements(bad, place, EPOCH_28057)) << bad;
        // After each refused save, the cache still holds the earlier set unchanged.
        EXPECT_EQ(read(place.cache), test::OMM_28057);
    }
    const auto loaded = load_elements(place, EPOCH_28057);
    // Loading the cache back gives the same elements that the save returned.
    EXPECT_EQ(loaded->elements, saved.elements);
}

}  // namespace
}  // namespace talvori
